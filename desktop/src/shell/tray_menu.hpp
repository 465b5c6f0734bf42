#pragma once
// The tray icon `main`: its menu and what its items and clicks do.
#include <optional>

#include "fw/app.hpp"
#include "fw/result.hpp"
#include "fw/tray.hpp"

namespace quorvane {

std::optional<fw::TrayIcon> main_tray_icon(const fw::AppRef& app);
// Builds the whole menu afresh and sets it; the first platform error stops it.
fw::Status rebuild_tray_menu(const fw::AppRef& app);
void tray_menu_event_handler(const fw::AppRef& app, const fw::MenuEvent& event);
void tray_icon_event_handler(const fw::AppRef& app, const fw::TrayIconEvent& event);

}  // namespace quorvane
