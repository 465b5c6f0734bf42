/*
 * Builds the tray menu and answers its items. rebuild_tray_menu makes the fixed items first. It
 * then adds up to twenty link items from a snapshot of Links, then the remaining fixed items, and
 * sets the menu on the tray if one exists. It is run again after each autostart toggle. A menu id
 * carries its action: a fixed word, or "bm:" followed by a link id.
 */
#include "shell/tray_menu.hpp"

#include <cstddef>
#include <string>
#include <vector>

#include "bridge/open_link.hpp"
#include "config/settings.hpp"
#include "fw/plugins.hpp"
#include "shell/layout.hpp"
#include "shell/state.hpp"

namespace quorvane {

namespace {

// Links beyond this count are left out of the menu.
constexpr std::size_t kMaxLinkItems = 20;

// The list is copied under the lock, so the menu is built with no lock held.
std::vector<Link> snapshot_links(const fw::AppRef& app) {
  auto& links = fw::state_of<Links>(app);
  const std::lock_guard lock(links.mutex);
  return links.links;
}

}  // namespace

std::optional<fw::TrayIcon> main_tray_icon(const fw::AppRef& app) {
  return fw::find_tray(app, kMainTray);
}

fw::Status rebuild_tray_menu(const fw::AppRef& app) {
  const auto item = [&app](std::string id, std::string text) {
    return fw::new_menu_item(app, std::move(id), std::move(text), true);
  };
  auto open = item("open", "Buka Quorvane");
  if (!open) return open.error();
  auto today = item("today", "Hari Ini");
  if (!today) return today.error();
  auto notes = item("notes", "Notifikasi");
  if (!notes) return notes.error();
  const auto login = fw::login_item_enabled(app);
  // A failed read shows the item unchecked.
  const bool autostart_on = login.ok() && *login;
  auto autostart =
      fw::new_check_item(app, "autostart", "Mula bila komputer dibuka", true, autostart_on);
  if (!autostart) return autostart.error();
  auto links_item = item("links", "Urus Pautan Saya");
  if (!links_item) return links_item.error();
  auto site = item("site", "Muat turun versi terkini");
  if (!site) return site.error();
  auto quit = item("quit", "Keluar");
  if (!quit) return quit.error();
  auto first_separator = fw::new_separator(app);
  if (!first_separator) return first_separator.error();

  // The menu opens with open, today, notes and a separator; link items go straight after that
  // separator.
  auto menu = fw::new_menu(app, {*open, *today, *notes, *first_separator});
  if (!menu) return menu.error();

  const auto links = snapshot_links(app);
  // With 25 links only the first 20, in list order, appear.
  for (std::size_t i = 0; i < links.size() && i < kMaxLinkItems; ++i) {
    // Link 42 gets the id "bm:42", which the handler reads back by dropping the first three
    // characters.
    auto link_item = item("bm:" + std::to_string(links[i].id), links[i].name);
    if (!link_item) return link_item.error();
    if (auto added = fw::append_menu_item(*menu, *link_item); !added) return added;
  }

  auto second_separator = fw::new_separator(app);
  if (!second_separator) return second_separator.error();
  auto third_separator = fw::new_separator(app);
  if (!third_separator) return third_separator.error();
  // The tail order is links, separator, autostart, site, separator and quit; each item is moved
  // into the menu once through its pointer.
  for (auto* tail : {&*links_item, &*second_separator, &*autostart, &*site, &*third_separator, &*quit}) {
    if (auto added = fw::append_menu_item(*menu, std::move(*tail)); !added) return added;
  }

  const auto tray = main_tray_icon(app);
  // With no tray yet this still succeeds and sets nothing.
  if (!tray) return {};
  return fw::set_tray_menu(*tray, std::move(*menu));
}

void tray_menu_event_handler(const fw::AppRef& app, const fw::MenuEvent& event) {
  // An id starting with "bm:" has its last part passed to open_link_by_id on a spawned task, not
  // on the thread that delivered the menu event.
  const std::string& id = event.id;
  if (id == "open") {
    show_main_window(app);
  } else if (id == "today") {
    open_site_path(app, "/app");
  } else if (id == "notes") {
    open_site_path(app, "/notifications");
  } else if (id == "links") {
    open_site_path(app, "/links");
  } else if (id == "site") {
    (void)fw::open_external(app, "https://" + std::string(kServiceHost) + "/muat-turun");
  } else if (id == "quit") {
    fw::exit_app(app, 0);
  } else if (id == "autostart") {
    const auto enabled = fw::login_item_enabled(app);
    // An unreadable login state counts as off, so the toggle enables it, and the rebuilt menu
    // shows the new state.
    if (enabled.ok() && *enabled) {
      (void)fw::disable_login_item(app);
    } else {
      (void)fw::enable_login_item(app);
    }
    (void)rebuild_tray_menu(app);
  } else if (id.starts_with("bm:")) {
    // Opened from a task, as a strip click is.
    fw::spawn_task([app, rest = id.substr(3)] { open_link_by_id(app, rest); });
  }
}

void tray_icon_event_handler(const fw::AppRef& app, const fw::TrayIconEvent& event) {
  using Event = fw::TrayIconEvent;
  // Only a left-button release shows the window.
  if (event.kind == Event::Kind::Click && event.button == Event::Button::Left &&
      event.state == Event::ButtonState::Up) {
    show_main_window(app);
  }
}

}  // namespace quorvane
