#pragma once
// The 32 x 32 window icon as raw RGBA pixels, made from icons/32x32.png when the app is built.
#include <cstdint>
#include <span>

namespace quorvane {

inline constexpr std::uint32_t kDefaultIconSize = 32;

// 4,096 bytes: rows top to bottom, 4 bytes a pixel; constant data, never copied.
std::span<const std::uint8_t> default_window_icon_rgba();

}  // namespace quorvane
