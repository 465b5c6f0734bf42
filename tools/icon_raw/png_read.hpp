#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace qv_icon_raw {

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Reads an 8-bit RGBA, non-interlaced PNG exactly as stored; any other form is refused, so the
// raw pixels are the file's own and no conversion can make them differ from a decoder's.
Pixels read_rgba_png(std::span<const std::uint8_t> file);

}  // namespace qv_icon_raw
