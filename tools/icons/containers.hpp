#pragma once
// Icon container formats that wrap PNG images as they are.
#include <cstdint>
#include <vector>

namespace qv_icons {

struct SizedPng {
  std::uint32_t size = 0;  // width and height
  std::vector<std::uint8_t> png;
};

// Windows .ico with PNG entries (Vista and later read them).
std::vector<std::uint8_t> make_ico(const std::vector<SizedPng>& images);

// Apple .icns with PNG entries; sizes 16, 32, 64, 128, 256 and 512 are accepted.
std::vector<std::uint8_t> make_icns(const std::vector<SizedPng>& images);

}  // namespace qv_icons
