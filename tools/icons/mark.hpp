#pragma once
// The product mark, drawn at any size from the same geometry.
#include <cstdint>
#include <vector>

namespace qv_icons {

// Straight (not premultiplied) RGBA, rows top to bottom, size x size pixels.
std::vector<std::uint8_t> draw_mark(std::uint32_t size);

}  // namespace qv_icons
