#pragma once
// A tray menu exported over com.canonical.dbusmenu. Each new menu replaces the whole layout
// under a new revision; hosts learn of it through LayoutUpdated.
#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "fw/tray.hpp"
#include "gobject_ptr.hpp"
#include "menu_layout.hpp"

namespace fw::linux_desktop {

class DBusMenu {
 public:
  using ClickHandler = std::function<void(const std::string& item_id)>;

  DBusMenu(std::string object_path, ClickHandler on_click);
  ~DBusMenu();
  DBusMenu(const DBusMenu&) = delete;
  DBusMenu& operator=(const DBusMenu&) = delete;
  DBusMenu(DBusMenu&&) = delete;
  DBusMenu& operator=(DBusMenu&&) = delete;

  // Exports the menu; until then changes are only kept.
  bool attach(GDBusConnection& connection, std::string& failure);
  void set_menu(const Menu& menu);

  [[nodiscard]] const std::string& object_path() const { return m_path; }
  [[nodiscard]] std::uint32_t revision() const { return m_revision; }

 private:
  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError**, gpointer self);
  struct EventOutcome {
    bool known = false;                  // the id names an item of this layout
    std::optional<std::string> clicked;  // the item id to deliver
  };
  [[nodiscard]] EventOutcome event(std::int32_t id, const std::string& event_id) const;

  void handle_call(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
  void get_layout(GVariant* parameters, GDBusMethodInvocation* invocation) const;
  void get_group_properties(GVariant* parameters, GDBusMethodInvocation* invocation) const;
  void get_property(GVariant* parameters, GDBusMethodInvocation* invocation) const;
  void single_event(GVariant* parameters, GDBusMethodInvocation* invocation);
  void event_group(GVariant* parameters, GDBusMethodInvocation* invocation);
  void about_to_show(GVariant* parameters, GDBusMethodInvocation* invocation) const;
  void about_to_show_group(GVariant* parameters, GDBusMethodInvocation* invocation) const;

  std::string m_path;
  ClickHandler m_on_click;
  MenuLayout m_layout;
  std::uint32_t m_revision = 1;
  std::int32_t m_next_id = 1;
  ObjectPtr<GDBusConnection> m_connection;
  guint m_registration = 0;
};

}  // namespace fw::linux_desktop
