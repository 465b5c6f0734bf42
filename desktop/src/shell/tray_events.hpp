#pragma once
// What the items of the tray menu and clicks on the tray icon do.
#include "fw/app.hpp"
#include "fw/tray.hpp"

namespace quorvane {

void tray_menu_event_handler(const fw::AppRef& app, const fw::MenuEvent& event);
void tray_icon_event_handler(const fw::AppRef& app, const fw::TrayIconEvent& event);

}  // namespace quorvane
