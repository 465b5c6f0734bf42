#pragma once
// A tray icon as an org.kde.StatusNotifierItem with its menu over dbusmenu. The item owns a
// well-known name and registers it with the StatusNotifierWatcher whenever a watcher appears,
// so a panel restarted later still shows it. Nothing here waits on the watcher.
#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>

#include "dbus_menu.hpp"
#include "exported_object.hpp"
#include "fw/pinned.hpp"
#include "fw/tray.hpp"

namespace fw::linux_desktop {

struct TrayIdentity {
  std::string item_id;      // the Id property: stable per application and tray
  std::string title;        // the Title property: the application's name
  std::string bus_name;     // org.kde.StatusNotifierItem-<pid>-<n>
  std::string item_path;    // /StatusNotifierItem for the first tray
  std::string menu_path;
};

class StatusNotifierItem : Pinned {
 public:
  using IconHandler = std::function<void(TrayIconEvent::Kind, TrayIconEvent::Button)>;
  using MenuHandler = std::function<void(const std::string& item_id)>;

  StatusNotifierItem(TrayIdentity identity, std::optional<Image> icon, std::string tooltip,
                     bool menu_on_left_click, IconHandler on_icon, MenuHandler on_menu);
  ~StatusNotifierItem();

  // Exports the item and its menu on the connection and starts looking for a watcher.
  bool attach(GDBusConnection& connection, std::string& failure);

  void set_menu(const Menu& menu) { m_menu.set_menu(menu); }
  void set_tooltip(std::string tooltip);
  void set_icon(std::optional<Image> icon);
  void set_menu_on_left_click(bool enabled);

 private:
  friend class ExportedObject;
  static void on_name_acquired(GDBusConnection*, const gchar*, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self);

  void handle_call(const std::string& method, GVariant* parameters,
                   GDBusMethodInvocation* invocation);
  [[nodiscard]] GVariant* property(const std::string& name) const;
  void register_with_watcher();
  void emit_properties_changed(const char* name);

  TrayIdentity m_identity;
  std::optional<Image> m_icon;
  std::string m_tooltip;
  bool m_menu_on_left_click;
  IconHandler m_on_icon;
  DBusMenu m_menu;

  ExportedObject m_export;
  guint m_name_owner = 0;
  guint m_watch = 0;
  bool m_name_acquired = false;
  bool m_watcher_present = false;
};

}  // namespace fw::linux_desktop
