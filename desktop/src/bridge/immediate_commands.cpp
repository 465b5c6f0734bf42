#include "bridge/immediate_commands.hpp"

#include <optional>

#include "app/layout.hpp"
#include "app/notification_click.hpp"
#include "app/state.hpp"
#include "app/tray_menu.hpp"
#include "bridge/dock_count.hpp"
#include "fw/plugins.hpp"
#include "fw/window.hpp"

namespace quorvane {

std::string unread_tooltip(std::uint32_t count) {
  return count > 0 ? "Quorvane (" + std::to_string(count) + ")" : "Quorvane";
}

std::string site_badge_script(std::uint32_t count) {
  return "window.setBadge && window.setBadge('" + std::string(kSiteView) + "', " +
         std::to_string(count) + ")";
}

void notify_command(const fw::CommandCall& call) {
  const auto app = fw::command_app_ref(call);
  auto title = fw::command_string_arg(call, "notify", "title");
  if (!title) return fw::answer_command(call, title.error());
  auto body = fw::command_string_arg(call, "notify", "body");
  if (!body) return fw::answer_command(call, body.error());
  (void)fw::show_notification(app, std::move(*title), std::move(*body), kNotificationsClick);
  fw::answer_command(call, fw::Json(nullptr));
}

namespace {

// Stores the count; true when it differs from the one last shown. One hold of the lock, so of
// two calls racing with the same new count exactly one sees a change.
bool store_unread(const fw::AppRef& app, std::uint32_t n) {
  auto& unread = fw::state_of<Unread>(app);
  const std::lock_guard lock(unread.mutex);
  if (unread.count == n) return false;
  unread.count = n;
  return true;
}

}  // namespace

void set_unread_command(const fw::CommandCall& call) {
  const auto app = fw::command_app_ref(call);
  const auto count = fw::command_u32_arg(call, "set_unread", "n");
  if (!count) return fw::answer_command(call, count.error());
  const std::uint32_t n = *count;
  // The site sends its count on every poll; a count already on show costs the desktop nothing
  // but the launcher's minutely repeat (dock_count.hpp). A strip that loads later is drawn from
  // the stored count.
  if (!store_unread(app, n)) return fw::answer_command(call, fw::Json(nullptr));
  if (const auto tray = main_tray_icon(app)) (void)fw::set_tray_tooltip(*tray, unread_tooltip(n));
  eval_in_rail(app, site_badge_script(n));
  show_dock_count(app, n);
  fw::answer_command(call, fw::Json(nullptr));
}

void print_page_command(const fw::CommandCall& call) {
  const auto view = fw::calling_view(call);
  if (!view) return fw::answer_command(call, view.error());
  (void)fw::print_view(*view);
  fw::answer_command(call, fw::Json(nullptr));
}

}  // namespace quorvane
