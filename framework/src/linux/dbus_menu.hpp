#pragma once
// A tray menu exported over com.canonical.dbusmenu. Each new menu replaces the whole layout
// under a new revision; hosts learn of it through LayoutUpdated.
#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "exported_object.hpp"
#include "fw/pinned.hpp"
#include "fw/tray.hpp"
#include "menu_layout.hpp"

namespace fw::linux_desktop {

class DBusMenu : Pinned {
 public:
  using ClickHandler = std::function<void(const std::string& item_id)>;

  DBusMenu(std::string object_path, ClickHandler on_click);

  // Exports the menu; until then changes are only kept.
  bool attach(GDBusConnection& connection, std::string& failure);
  void set_menu(const Menu& menu);

  [[nodiscard]] const std::string& object_path() const { return m_path; }
  [[nodiscard]] std::uint32_t revision() const { return m_revision; }

 private:
  friend class ExportedObject;
  struct EventOutcome {
    bool known = false;                  // the id names an item of this layout
    std::optional<std::string> clicked;  // the item id to deliver
  };
  [[nodiscard]] EventOutcome event(std::int32_t id, const std::string& event_id) const;

  void handle_call(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
  [[nodiscard]] GVariant* property(const std::string& name) const;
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
  ExportedObject m_export;  // last: unexported before the rest goes
};

}  // namespace fw::linux_desktop
