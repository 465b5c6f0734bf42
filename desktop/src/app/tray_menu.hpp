#pragma once
// The tray icon `main` and its menu, rebuilt whenever the links or start at login change.
#include <optional>

#include "fw/app.hpp"
#include "fw/result.hpp"
#include "fw/tray.hpp"

namespace quorvane {

std::optional<fw::TrayIcon> main_tray_icon(const fw::AppRef& app);
// Builds the whole menu afresh and sets it; the first platform error stops it.
fw::Status rebuild_tray_menu(const fw::AppRef& app);

}  // namespace quorvane
