#pragma once
// The Linux desktop services behind the GTK backend: tray icons (StatusNotifierItem with a
// dbusmenu menu), notifications (org.freedesktop.Notifications), the launcher count badge
// (com.canonical.Unity.LauncherEntry) and the default-application opener (GIO). GIO only, so
// they are tested without GTK.
//
// - The session bus opens in the background. Calls made before it is open are queued, so nothing
//   here waits for the bus, a panel or a notification server.
// - Tray calls come from the main thread; notifications and the opener may come from any thread.
// - Callbacks run on the default GMainContext, inside the GTK main loop.
// - One per process: the first tray's objects sit at /StatusNotifierItem and /MenuBar, later
//   trays' at the same paths numbered from 2.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "fw/pinned.hpp"
#include "fw/result.hpp"
#include "fw/tray.hpp"
#include "fw_backend/backend.hpp"

namespace fw::linux_desktop {

class NotificationCenter;
class SessionBus;
class StatusNotifierItem;
class TrayHostWatch;

struct DesktopIdentity {
  std::string app_name;    // shown by notification servers and as the tray's title
  std::string identifier;  // reverse-domain application identifier
  std::string desktop_id;  // e.g. "com.example.app.desktop"
};

struct DesktopCallbacks {
  std::function<void(const TrayIconEvent&)> tray_icon_event;
  std::function<void(const std::string& tray_id, const MenuEvent&)> tray_menu_event;
  // A click on a notification shown with a click; the token lets a window take the focus.
  std::function<void(const std::string& click, const std::string& activation_token)> notification_clicked{};
  std::function<void(bool present)> tray_host_changed{};
};

class DesktopServices : Pinned {
 public:
  DesktopServices(DesktopIdentity identity, DesktopCallbacks callbacks);
  ~DesktopServices();

  // Tray icons live until this object goes. Main thread only.
  Status create_tray(const backend::TraySpec& spec);
  Status set_tray_menu(const std::string& id, const Menu& menu);
  Status set_tray_tooltip(const std::string& id, const std::string& tooltip);
  Status set_tray_menu_on_left_click(const std::string& id, bool enabled);
  Status set_tray_icon(const std::string& id, const std::optional<Image>& icon);

  // Any thread; none of them waits for the desktop.
  Status show_notification(const backend::Notification& notification);
  Status set_badge(std::optional<std::int64_t> count);
  // An absolute file path or a URL with a scheme; anything else is refused.
  Status open_external(const std::string& target);

 private:
  StatusNotifierItem* find_tray(const std::string& id);
  Status bus_failure() const;

  DesktopIdentity m_identity;
  DesktopCallbacks m_callbacks;
  std::unique_ptr<SessionBus> m_bus;
  std::unique_ptr<NotificationCenter> m_notifications;
  std::unique_ptr<TrayHostWatch> m_tray_host;
  std::map<std::string, std::unique_ptr<StatusNotifierItem>> m_trays;
};

}  // namespace fw::linux_desktop
