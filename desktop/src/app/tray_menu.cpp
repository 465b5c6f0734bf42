#include "app/tray_menu.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "app/names.hpp"
#include "app/state.hpp"
#include "fw/plugins.hpp"

namespace quorvane {

namespace {

constexpr std::size_t kMaxLinkItems = 20;

std::vector<Link> snapshot_links(const fw::AppRef& app) {
  auto& links = fw::state_of<Links>(app);
  const std::lock_guard lock(links.mutex);
  return links.links;
}

// Menu items in order; once the platform fails to make one, no further item is made.
class ItemList {
 public:
  explicit ItemList(const fw::AppRef& app) : m_app(app) {}

  void add_item(std::string id, std::string text) {
    if (!m_error) add(fw::new_menu_item(m_app, std::move(id), std::move(text), true));
  }
  void add_check_item(std::string id, std::string text, bool checked) {
    if (!m_error) add(fw::new_check_item(m_app, std::move(id), std::move(text), true, checked));
  }
  void add_separator() {
    if (!m_error) add(fw::new_separator(m_app));
  }

  const std::optional<fw::Error>& error() const { return m_error; }
  std::vector<fw::MenuItem> take() { return std::exchange(m_items, {}); }

 private:
  void add(fw::Result<fw::MenuItem> item) {
    if (item) {
      m_items.push_back(std::move(*item));
    } else {
      m_error = item.error();
    }
  }

  const fw::AppRef& m_app;
  std::vector<fw::MenuItem> m_items;
  std::optional<fw::Error> m_error;
};

}  // namespace

std::optional<fw::TrayIcon> main_tray_icon(const fw::AppRef& app) {
  return fw::find_tray(app, kMainTray);
}

fw::Status rebuild_tray_menu(const fw::AppRef& app) {
  ItemList head(app);
  head.add_item("open", "Buka Quorvane");
  head.add_item("today", "Hari Ini");
  head.add_item("notes", "Notifikasi");
  head.add_separator();
  if (head.error()) return *head.error();

  ItemList tail(app);
  const auto links = snapshot_links(app);
  for (std::size_t i = 0; i < links.size() && i < kMaxLinkItems; ++i) {
    tail.add_item(tray_link_item_id(links[i].id), links[i].name);
  }
  tail.add_item("links", "Urus Pautan Saya");
  tail.add_separator();
  const auto login = fw::login_item_enabled(app);
  const bool autostart_on = login.ok() && *login;
  tail.add_check_item("autostart", "Mula bila komputer dibuka", autostart_on);
  tail.add_item("site", "Muat turun versi terkini");
  tail.add_separator();
  tail.add_item("quit", "Keluar");
  if (tail.error()) return *tail.error();

  auto menu = fw::new_menu(app, head.take());
  if (!menu) return menu.error();
  for (auto& item : tail.take()) {
    if (auto added = fw::append_menu_item(*menu, std::move(item)); !added) return added;
  }

  const auto tray = main_tray_icon(app);
  if (!tray) return {};
  return fw::set_tray_menu(*tray, std::move(*menu));
}

}  // namespace quorvane
