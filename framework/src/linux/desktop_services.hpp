#pragma once
// The Linux desktop services the GTK backend drives: tray icons (StatusNotifierItem with a
// dbusmenu menu), notifications (org.freedesktop.Notifications), the launcher count badge
// (com.canonical.Unity.LauncherEntry) and the default-application opener (GIO). GIO only.
//
// How the GTK backend uses it:
//  - Make one DesktopServices in Backend::attach, from the AppContext: app_name = product_name,
//    identifier = app_config.identifier, desktop_id = identifier + ".desktop" (the installed
//    desktop entry). Pass callbacks that forward to EventSink::tray_icon_event and
//    EventSink::tray_menu_event. Destroy it before the main loop's context goes away. One per
//    process: the first tray's objects sit at the fixed paths /StatusNotifierItem and /MenuBar.
//  - The session bus opens in the background; calls made before it is open are queued and
//    carried out once it is, so nothing here waits for the bus, a panel or a notification server.
//  - Forward Backend::create_tray, set_tray_menu, set_tray_tooltip and
//    set_tray_menu_on_left_click as they are (main thread only). Backend::set_badge(window, n)
//    becomes set_badge(n); show_notification and open_external may be called from any thread.
//  - Callbacks run on the thread of the default GMainContext, i.e. inside the GTK main loop.
//  - For docks to match windows to the desktop entry, call g_set_prgname(identifier) and
//    gdk_set_program_class(identifier) before gtk_init: the X11 WM_CLASS then equals the entry's
//    StartupWMClass and the Wayland app id equals its name.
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

class SessionBus;
class StatusNotifierItem;

struct DesktopIdentity {
  std::string app_name;    // shown by notification servers and as the tray's title
  std::string identifier;  // reverse-domain application identifier
  std::string desktop_id;  // e.g. "com.example.app.desktop"
};

struct DesktopCallbacks {
  std::function<void(const TrayIconEvent&)> tray_icon_event;
  std::function<void(const std::string& tray_id, const MenuEvent&)> tray_menu_event;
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
  std::map<std::string, std::unique_ptr<StatusNotifierItem>> m_trays;
};

}  // namespace fw::linux_desktop
