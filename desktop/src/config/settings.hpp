#pragma once
// Built-in settings: fixed when the app is built, never read at run time.
#include <cstdint>
#include <span>
#include <string_view>

#include "config/build_config.hpp"

#ifndef QUORVANE_SERVICE_HOST
#define QUORVANE_SERVICE_HOST "quorva.example"
#endif

namespace quorvane {

inline constexpr std::string_view kProductName = build_config::kProductName;
inline constexpr std::string_view kVersionText = build_config::kVersionText;
inline constexpr std::string_view kAppIdentifier = build_config::kAppIdentifier;
inline constexpr std::string_view kServiceHost = QUORVANE_SERVICE_HOST;

// icons/32x32.png as built in: the tray icon's picture.
std::span<const std::uint8_t> tray_icon_png();

}  // namespace quorvane
