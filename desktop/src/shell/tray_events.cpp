/*
 * Maps each tray menu id to its action and a left-button release on the icon to showing the window
 * with its view. An id that is neither a fixed word nor a strip item does nothing.
 */
#include "shell/tray_events.hpp"

#include <string>

#include "app/layout.hpp"
#include "app/names.hpp"
#include "app/tray_menu.hpp"
#include "bridge/open_link.hpp"
#include "fw/plugins.hpp"

namespace quorvane {

void tray_menu_event_handler(const fw::AppRef& app, const fw::MenuEvent& event) {
  const std::string& id = event.id;
  if (id == "open") {
    show_main_window_with_its_view(app);
  } else if (id == "today") {
    open_site_path(app, "/app");
  } else if (id == "notes") {
    open_site_path(app, "/notifications");
  } else if (id == "links") {
    open_site_path(app, "/links");
  } else if (id == "site") {
    (void)fw::open_external(app, site_address("/muat-turun"));
  } else if (id == "quit") {
    fw::exit_app(app, 0);
  } else if (id == "autostart") {
    // A login state that cannot be read counts as off, so the toggle then enables; the menu is
    // rebuilt so its check mark follows.
    const auto enabled = fw::login_item_enabled(app);
    if (enabled.ok() && *enabled) {
      (void)fw::disable_login_item(app);
    } else {
      (void)fw::enable_login_item(app);
    }
    (void)rebuild_tray_menu(app);
  } else if (auto strip_id = strip_id_of_tray_item(id)) {
    // Opened from a task, as a strip click is.
    fw::spawn_task([app, rest = std::move(*strip_id)] { open_link_by_id(app, rest); });
  }
}

void tray_icon_event_handler(const fw::AppRef& app, const fw::TrayIconEvent& event) {
  using Event = fw::TrayIconEvent;
  // Only the release of a left click acts, so one click does not act twice.
  if (event.kind == Event::Kind::Click && event.button == Event::Button::Left &&
      event.state == Event::ButtonState::Up) {
    show_main_window_with_its_view(app);
  }
}

}  // namespace quorvane
