#include "shell/tray_host.hpp"

#include <utility>

#include "app/state.hpp"

namespace quorvane {

namespace {

// Whether the window may be hidden; if so it is marked hidden under the same hold of the lock.
bool may_hide(const fw::AppRef& app) {
  auto& host = fw::state_of<TrayHost>(app);
  const std::lock_guard lock(host.mutex);
  host.window_hidden = host.present;
  return host.present;
}

}  // namespace

void put_main_window_away(const fw::Window& window) {
  if (may_hide(window.app())) {
    (void)fw::hide_window(window);
  } else {
    (void)fw::minimize_window(window);
  }
}

void main_window_started_hidden(const fw::Window& window) {
  if (!may_hide(window.app())) (void)fw::minimize_window(window);
}

void tray_host_changed(const fw::AppRef& app, bool present) {
  bool was_hidden = false;
  {
    auto& host = fw::state_of<TrayHost>(app);
    const std::lock_guard lock(host.mutex);
    host.present = present;
    if (!present) was_hidden = std::exchange(host.window_hidden, false);
  }
  if (!was_hidden) return;
  if (const auto window = fw::find_window(app, kMainWindow)) (void)fw::minimize_window(*window);
}

}  // namespace quorvane
