/*
 * Exports a tray icon on the session bus as an org.kde.StatusNotifierItem, described by an
 * introspection XML. attach() exports the menu and the item, claims the item's bus name, and
 * watches for a StatusNotifierWatcher. Registration happens only once both the name is owned and a
 * watcher is present, and it is repeated each time a watcher appears. Incoming calls become icon
 * events. Property reads are answered from the stored identity, icon and tooltip. The setters tell
 * hosts about changes through signals.
 */
#include "status_notifier_item.hpp"

#include "glib/handles.hpp"
#include "icon_pixmap.hpp"
#include "utf8_text.hpp"

namespace fw::linux_desktop {

namespace {

constexpr const char* k_interface = "org.kde.StatusNotifierItem";
constexpr const char* k_watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* k_watcher_path = "/StatusNotifierWatcher";
constexpr const char* k_default_item_path = "/StatusNotifierItem";

constexpr const char* k_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The XML is parsed once, on first use, and its single interface is the one exported.
const GDBusInterfaceInfo* interface_info() {
  static const NodeInfoPtr node = parse_node_info(k_xml);
  return node->interfaces[0];
}

// An empty pixmap array, for the overlay, attention and tooltip icons that are never set.
GVariant* no_pixmaps() { return icon_pixmaps(std::nullopt); }

}  // namespace

// The id, title and tooltip go into D-Bus strings, so they are repaired to valid UTF-8 here. The
// bus name and paths are moved in unchanged.
StatusNotifierItem::StatusNotifierItem(TrayIdentity identity, std::optional<Image> icon,
                                       std::string tooltip, bool menu_on_left_click,
                                       IconHandler on_icon, MenuHandler on_menu)
    : m_identity{valid_utf8(identity.item_id), valid_utf8(identity.title), std::move(identity.bus_name),
                 std::move(identity.item_path), std::move(identity.menu_path)},
      m_icon(std::move(icon)),
      m_tooltip(valid_utf8(tooltip)),
      m_menu_on_left_click(menu_on_left_click),
      m_on_icon(std::move(on_icon)),
      m_menu(m_identity.menu_path, std::move(on_menu)) {}

// The ids stay 0 when attach() never got this far, and then there is nothing to release.
StatusNotifierItem::~StatusNotifierItem() {
  if (m_watch != 0) g_bus_unwatch_name(m_watch);
  if (m_name_owner != 0) g_bus_unown_name(m_name_owner);
}

// The order is menu, item object, bus name, then watcher. The first two can fail and report
// through failure. The last two only register callbacks.
bool StatusNotifierItem::attach(GDBusConnection& connection, std::string& failure) {
  if (!m_menu.attach(connection, failure)) return false;
  if (auto error = m_export.attach(connection, m_identity.item_path, *interface_info(), *this)) {
    failure = "tray " + *error;
    return false;
  }
  // With DO_NOT_QUEUE and no name-lost handler, a name already owned elsewhere never calls
  // on_name_acquired. In that case the item never registers.
  m_name_owner = g_bus_own_name_on_connection(&connection, m_identity.bus_name.c_str(),
                                              G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                              &StatusNotifierItem::on_name_acquired, nullptr, this,
                                              nullptr);
  m_watch = g_bus_watch_name_on_connection(&connection, k_watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           &StatusNotifierItem::on_watcher_appeared,
                                           &StatusNotifierItem::on_watcher_vanished, this, nullptr);
  return true;
}

void StatusNotifierItem::on_name_acquired(GDBusConnection*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->m_name_acquired = true;
  item->register_with_watcher();
}

// Registering again on every appearance is what brings the item back to a panel that restarted.
void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->m_watcher_present = true;
  item->register_with_watcher();
}

// Only the flag changes; a watcher that comes back triggers registration again.
void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  static_cast<StatusNotifierItem*>(self)->m_watcher_present = false;
}

void StatusNotifierItem::register_with_watcher() {
  // The name and the watcher can arrive in either order; whichever comes second triggers the
  // registration.
  if (!m_name_acquired || !m_watcher_present) return;
  // Watchers resolve a bare name at the standard path; any other path is sent as the path.
  const std::string& service =
      m_identity.item_path == k_default_item_path ? m_identity.bus_name : m_identity.item_path;
  // No reply is awaited. NO_AUTO_START keeps the call from starting a watcher that is not running.
  g_dbus_connection_call(m_export.connection(), k_watcher_name, k_watcher_path, k_watcher_name,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", service.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
}

// The empty reply goes out first, so the caller is answered even if the handler takes long.
// Activate maps to left, SecondaryActivate to middle and ContextMenu to right. Scroll is accepted
// and ignored.
void StatusNotifierItem::handle_call(const std::string& method, GVariant* /*parameters*/,
                                     GDBusMethodInvocation* invocation) {
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (method == "Activate") {
    m_on_icon(TrayIconEvent::Kind::Click, TrayIconEvent::Button::Left);
  } else if (method == "SecondaryActivate") {
    m_on_icon(TrayIconEvent::Kind::Click, TrayIconEvent::Button::Middle);
  } else if (method == "ContextMenu") {
    m_on_icon(TrayIconEvent::Kind::Click, TrayIconEvent::Button::Right);
  }
}

// Each getter returns a new floating value, which the caller sinks into its reply or signal.
GVariant* StatusNotifierItem::property(const std::string& name) const {
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(m_identity.item_id.c_str());
  if (name == "Title") return g_variant_new_string(m_identity.title.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return icon_pixmaps(m_icon);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
  if (name == "ToolTip") {
    // The tooltip fields are icon name, pixmaps, title and body. The text goes in as the title,
    // and the body is left empty.
    return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), m_tooltip.c_str(), "");
  }
  // True asks the host to open the menu on a primary click instead of calling Activate.
  if (name == "ItemIsMenu") return g_variant_new_boolean(m_menu_on_left_click);
  if (name == "Menu") return g_variant_new_object_path(m_menu.object_path().c_str());
  // IconThemePath, IconName and the overlay, attention and movie names stay empty.
  return g_variant_new_string("");
}

// The value comes from property(), so the signal always matches what a later read returns. The
// list of invalidated names is sent empty.
void StatusNotifierItem::emit_properties_changed(const char* name) {
  GVariantBuilder changed;
  g_variant_builder_init(&changed, variant_type("a{sv}"));
  g_variant_builder_add(&changed, "{sv}", name, property(name));
  m_export.emit("org.freedesktop.DBus.Properties", "PropertiesChanged",
                g_variant_new("(s@a{sv}@as)", k_interface, g_variant_builder_end(&changed),
                              g_variant_new_strv(nullptr, 0)));
}

// Repairing the text before comparing keeps the comparison in the stored form. An unchanged
// tooltip sends no signal.
void StatusNotifierItem::set_tooltip(std::string tooltip) {
  tooltip = valid_utf8(tooltip);
  if (tooltip == m_tooltip) return;
  m_tooltip = std::move(tooltip);
  // NewToolTip carries no value; hosts read the ToolTip property again.
  m_export.emit(k_interface, "NewToolTip", nullptr);
}

// The new icon is not compared with the old one, so every call emits NewIcon.
void StatusNotifierItem::set_icon(std::optional<Image> icon) {
  m_icon = std::move(icon);
  m_export.emit(k_interface, "NewIcon", nullptr);
}

void StatusNotifierItem::set_menu_on_left_click(bool enabled) {
  if (enabled == m_menu_on_left_click) return;
  m_menu_on_left_click = enabled;
  emit_properties_changed("ItemIsMenu");
}

}  // namespace fw::linux_desktop
