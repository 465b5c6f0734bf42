#include "bridge/dock_count.hpp"

#include <optional>

#include "app/state.hpp"
#include "fw/timer.hpp"
#include "fw/window.hpp"

namespace quorvane {

namespace {

void send_to_launcher(const fw::AppRef& app, std::uint32_t count) {
  if (const auto window = fw::find_window(app, kMainWindow)) {
    (void)fw::set_app_badge(*window, count > 0 ? std::optional<std::int64_t>(count) : std::nullopt);
  }
}

void refresh_dock(const fw::AppRef& app);

// A cleared badge needs no repeating: a dock that starts later shows none anyway.
void arm_refresh(const fw::AppRef& app, Unread& unread, std::uint32_t count) {
  unread.dock_refresh =
      count > 0 ? fw::run_after(app, kDockRefresh, [app] { refresh_dock(app); }) : fw::Timer();
}

void refresh_dock(const fw::AppRef& app) {
  auto& unread = fw::state_of<Unread>(app);
  std::uint32_t count = 0;
  {
    const std::lock_guard lock(unread.mutex);
    count = unread.count.value_or(0);
    arm_refresh(app, unread, count);
  }
  if (count > 0) send_to_launcher(app, count);
}

}  // namespace

void show_dock_count(const fw::AppRef& app, std::uint32_t count) {
  send_to_launcher(app, count);
  auto& unread = fw::state_of<Unread>(app);
  const std::lock_guard lock(unread.mutex);
  arm_refresh(app, unread, count);
}

}  // namespace quorvane
