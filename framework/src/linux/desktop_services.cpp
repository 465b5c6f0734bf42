/*
 * Carries the application's tray, notification, badge and opener requests to the session bus. Each
 * request that needs the bus becomes a closure handed to SessionBus::when_open. A false return
 * from when_open becomes a Status error. The constructor queues the attach of the notification
 * center and the tray-host watch before anything else. Trays are owned by m_trays, keyed by the
 * caller's tray id. Events come back through lambdas that look up the matching m_callbacks member
 * at call time and skip it when it is empty.
 */
#include "desktop_services.hpp"

#include <unistd.h>

#include <atomic>

#include "launcher_badge.hpp"
#include "notification_center.hpp"
#include "notifier.hpp"
#include "opener.hpp"
#include "session_bus.hpp"
#include "status_notifier_item.hpp"
#include "tray_host_watch.hpp"

namespace fw::linux_desktop {

namespace {

// Only a trailing ".desktop" is removed, so "com.example.app.desktop" becomes "com.example.app"
// and an id without that suffix is returned unchanged.
std::string without_desktop_suffix(const std::string& desktop_id) {
  constexpr std::string_view suffix = ".desktop";
  if (desktop_id.ends_with(suffix)) return desktop_id.substr(0, desktop_id.size() - suffix.size());
  return desktop_id;
}

// Well-known names must differ across every tray the process ever makes.
std::string next_item_bus_name() {
  // The counter is shared by every call and incremented atomically. For a process with pid 4242,
  // the first two trays get "org.kde.StatusNotifierItem-4242-1" and "-4242-2". The pid keeps names
  // apart across processes.
  static std::atomic<unsigned> counter{0};
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// The pixel data must hold exactly four bytes per pixel: a 2×3 image needs 24 bytes, and a zero
// width or height is refused. The product is computed in size_t.
bool image_fits(const Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.rgba.size() == std::size_t{image.width} * image.height * 4;
}

}  // namespace

// The center and the watch forward to m_callbacks through `this`, and the callback is looked up
// when the event fires, so an unset callback is simply skipped.
DesktopServices::DesktopServices(DesktopIdentity identity, DesktopCallbacks callbacks)
    : m_identity(std::move(identity)),
      m_callbacks(std::move(callbacks)),
      m_bus(std::make_unique<SessionBus>()),
      m_notifications(std::make_unique<NotificationCenter>(
          [this](const std::string& click, const std::string& token) {
            if (m_callbacks.notification_clicked) m_callbacks.notification_clicked(click, token);
          })),
      m_tray_host(std::make_unique<TrayHostWatch>([this](bool present) {
        if (m_callbacks.tray_host_changed) m_callbacks.tray_host_changed(present);
      })) {
  // First in the bus's queue, so every notification finds the center attached.
  (void)m_bus->when_open([this](GDBusConnection& connection) {
    m_notifications->attach(connection);
    m_tray_host->attach(connection);
  });
}

// Trays and watchers go first: the bus may still hold queued work that points at them, and is
// cancelled after.
DesktopServices::~DesktopServices() {
  m_trays.clear();
  m_tray_host.reset();
  m_notifications.reset();
}

// Prefers the bus's own failure text and falls back to a generic message when it has none.
Status DesktopServices::bus_failure() const {
  return make_error(m_bus->failure().value_or("session bus unavailable"));
}

// Returns null for an unknown id; the tray stays owned by m_trays.
StatusNotifierItem* DesktopServices::find_tray(const std::string& id) {
  const auto it = m_trays.find(id);
  return it == m_trays.end() ? nullptr : it->second.get();
}

Status DesktopServices::create_tray(const backend::TraySpec& spec) {
  // Both checks run before anything is built, so a refused call leaves no trace.
  if (m_trays.contains(spec.id)) return make_error("tray icon " + spec.id + " already exists");
  if (spec.icon && !image_fits(*spec.icon)) return make_error("tray icon " + spec.id + ": bad image size");
  // Trays are only ever added in this file, so the map size gives distinct paths. The first tray
  // gets no suffix ("/StatusNotifierItem"); with one tray already present, the next gets "2"
  // ("/StatusNotifierItem2", "/MenuBar2").
  const std::string suffix = m_trays.empty() ? std::string() : std::to_string(m_trays.size() + 1);
  // With identifier "com.example.app" and tray id "main", the item id is "com.example.app-main".
  TrayIdentity identity{m_identity.identifier + "-" + spec.id, m_identity.app_name, next_item_bus_name(),
                        "/StatusNotifierItem" + suffix, "/MenuBar" + suffix};
  // Both lambdas copy the tray id, so every event names its tray. Icon events are always reported
  // with ButtonState::Up.
  auto on_icon = [this, id = spec.id](TrayIconEvent::Kind kind, TrayIconEvent::Button button) {
    if (m_callbacks.tray_icon_event) {
      m_callbacks.tray_icon_event(TrayIconEvent{kind, button, TrayIconEvent::ButtonState::Up, id});
    }
  };
  auto on_menu = [this, id = spec.id](const std::string& item_id) {
    if (m_callbacks.tray_menu_event) m_callbacks.tray_menu_event(id, MenuEvent{item_id});
  };
  auto item = std::make_unique<StatusNotifierItem>(std::move(identity), spec.icon, spec.tooltip,
                                                   spec.menu_on_left_click, on_icon, on_menu);
  if (spec.menu) item->set_menu(*spec.menu);
  // The raw pointer stays valid after the unique_ptr moves into the map, because the object itself
  // does not move. The destructor clears m_trays before the bus goes.
  StatusNotifierItem* raw = item.get();
  // A failed attach only logs a warning; the tray still counts as created.
  const bool reachable = m_bus->when_open([raw](GDBusConnection& connection) {
    std::string failure;
    if (!raw->attach(connection, failure)) g_warning("%s", failure.c_str());
  });
  // On an unreachable bus the item is destroyed without a map entry, so the same id can be tried
  // again.
  if (!reachable) return bus_failure();
  m_trays.emplace(spec.id, std::move(item));
  return {};
}

Status DesktopServices::set_tray_menu(const std::string& id, const Menu& menu) {
  // Each setter below reports an unknown id as an error and changes nothing.
  StatusNotifierItem* tray = find_tray(id);
  if (!tray) return make_error("no tray icon " + id);
  tray->set_menu(menu);
  return {};
}

Status DesktopServices::set_tray_tooltip(const std::string& id, const std::string& tooltip) {
  StatusNotifierItem* tray = find_tray(id);
  if (!tray) return make_error("no tray icon " + id);
  tray->set_tooltip(tooltip);
  return {};
}

Status DesktopServices::set_tray_menu_on_left_click(const std::string& id, bool enabled) {
  StatusNotifierItem* tray = find_tray(id);
  if (!tray) return make_error("no tray icon " + id);
  tray->set_menu_on_left_click(enabled);
  return {};
}

Status DesktopServices::set_tray_icon(const std::string& id, const std::optional<Image>& icon) {
  StatusNotifierItem* tray = find_tray(id);
  if (!tray) return make_error("no tray icon " + id);
  // The same size rule as at creation; a missing icon passes through to set_icon.
  if (icon && !image_fits(*icon)) return make_error("tray icon " + id + ": bad image size");
  tray->set_icon(icon);
  return {};
}

Status DesktopServices::show_notification(const backend::Notification& notification) {
  // The stripped desktop id fills both of NotifierIdentity's fields after the application name.
  const std::string entry = without_desktop_suffix(m_identity.desktop_id);
  NotifierIdentity identity{m_identity.app_name, entry, entry};
  const bool reachable = m_bus->when_open(
      [center = m_notifications.get(), identity = std::move(identity), notification](GDBusConnection&) {
        center->send(identity, notification);
      });
  return reachable ? Status{} : bus_failure();
}

Status DesktopServices::set_badge(std::optional<std::int64_t> count) {
  const bool reachable = m_bus->when_open([desktop_id = m_identity.desktop_id, count](GDBusConnection& c) {
    send_launcher_update(c, desktop_id, count);
  });
  return reachable ? Status{} : bus_failure();
}

// Needs no bus; the shared opener does the work.
Status DesktopServices::open_external(const std::string& target) { return linux_desktop::open_external(target); }

}  // namespace fw::linux_desktop
