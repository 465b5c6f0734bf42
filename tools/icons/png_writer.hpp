#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace qv_icons {

// An 8-bit RGBA, non-interlaced PNG with no time or text chunks, so output is reproducible.
std::vector<std::uint8_t> encode_png(std::uint32_t width, std::uint32_t height,
                                     std::span<const std::uint8_t> rgba);

}  // namespace qv_icons
