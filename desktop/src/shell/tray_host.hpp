#pragma once
// Where no panel shows tray icons (GNOME Shell without an extension), a hidden window could be
// found again only by starting the app a second time. There the window is minimised instead of
// hidden, so it stays in the taskbar and the dock with its count.
#include "fw/app.hpp"
#include "fw/window.hpp"

namespace quorvane {

// A close request: hidden while a tray host runs, else minimised.
void put_main_window_away(const fw::Window& window);
// The desktop's answer; a window hidden when the last host goes is shown minimised.
void tray_host_changed(const fw::AppRef& app, bool present);
// Set-up made the window hidden (a start with --hidden).
void main_window_started_hidden(const fw::Window& window);

}  // namespace quorvane
