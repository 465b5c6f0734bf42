/*
 * Serves a menu over D-Bus through the interface described by the embedded XML. attach exports the
 * object, and handle_call dispatches each incoming method by name to a handler that answers from
 * the current MenuLayout. set_menu swaps in a new layout with fresh ids, bumps the revision and
 * emits LayoutUpdated so hosts fetch it again. Click events become item ids, which reach the click
 * handler only after the D-Bus reply has been sent.
 */
#include "dbus_menu.hpp"

#include <limits>
#include <vector>

#include "glib/handles.hpp"

namespace fw::linux_desktop {

namespace {

constexpr const char* k_interface = "com.canonical.dbusmenu";

constexpr const char* k_xml = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

const GDBusInterfaceInfo* interface_info() {
  // The XML is parsed once, on first use; interfaces[0] is the single interface it declares.
  static const NodeInfoPtr node = parse_node_info(k_xml);
  return node->interfaces[0];
}

PropertyFilter read_filter(GVariant* names) {
  PropertyFilter filter;
  GVariantIter iter;
  g_variant_iter_init(&iter, names);
  const gchar* name = nullptr;
  while (g_variant_iter_next(&iter, "&s", &name)) filter.insert(name);
  return filter;
}

std::vector<std::int32_t> read_ids(GVariant* ids) {
  gsize count = 0;
  // The data pointer borrows from the variant and is copied into the returned vector.
  const auto* data = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
  return {data, data + count};
}

GVariant* int_array(const std::vector<std::int32_t>& values) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, values.data(), values.size(), sizeof(gint32));
}

void return_unknown_id(GDBusMethodInvocation* invocation, std::int32_t id) {
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                        "no menu item with id %d", id);
}

}  // namespace

DBusMenu::DBusMenu(std::string object_path, ClickHandler on_click)
    : m_path(std::move(object_path)), m_on_click(std::move(on_click)) {}

bool DBusMenu::attach(GDBusConnection& connection, std::string& failure) {
  if (auto error = m_export.attach(connection, m_path, *interface_info(), *this)) {
    failure = "menu " + *error;
    return false;
  }
  return true;
}

void DBusMenu::set_menu(const Menu& menu) {
  // Fresh ids for every layout: a click on an item of the old one then matches nothing.
  const auto count = static_cast<std::int32_t>(menu.items.size());
  // Ids restart at 1 when the next block of count ids would pass the int32 maximum. For example,
  // with m_next_id at max - 1 and 5 items, the layout is numbered from 1 instead.
  if (m_next_id > std::numeric_limits<std::int32_t>::max() - count) m_next_id = 1;
  m_layout = MenuLayout(menu, m_next_id);
  m_next_id += count;
  ++m_revision;
  // Parent 0 marks the whole tree as changed at the new revision.
  m_export.emit(k_interface, "LayoutUpdated", g_variant_new("(ui)", m_revision, 0));
}

GVariant* DBusMenu::property(const std::string& name) const {
  // Fixed values for the read-only properties; an unknown name yields nullptr.
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  return nullptr;
}

DBusMenu::EventOutcome DBusMenu::event(std::int32_t id, const std::string& event_id) const {
  const MenuLayout::Entry* entry = m_layout.find(id);
  // An id missing from the current layout, including one from a replaced layout, gives an empty
  // outcome.
  if (!entry) return {};
  EventOutcome outcome{true, std::nullopt};
  // Only a click on an enabled item that is not a separator yields an id; any other known event is
  // acknowledged and ignored.
  if (event_id == "clicked" && entry->item.kind != MenuItem::Kind::Separator && entry->item.enabled) {
    outcome.clicked = entry->item.id;
  }
  return outcome;
}

void DBusMenu::get_layout(GVariant* parameters, GDBusMethodInvocation* invocation) const {
  gint32 parent = 0;
  gint32 depth = 0;
  GVariant* names_raw = nullptr;
  // The @as form hands back a reference, which names takes ownership of.
  g_variant_get(parameters, "(ii@as)", &parent, &depth, &names_raw);
  const VariantPtr names(names_raw);
  GVariant* layout = m_layout.node(parent, depth, read_filter(names.get()));
  // A null node means the parent id is not in the layout.
  if (!layout) return return_unknown_id(invocation, parent);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", m_revision, layout));
}

void DBusMenu::get_group_properties(GVariant* parameters, GDBusMethodInvocation* invocation) const {
  GVariant* ids_raw = nullptr;
  GVariant* names_raw = nullptr;
  g_variant_get(parameters, "(@ai@as)", &ids_raw, &names_raw);
  const VariantPtr ids_value(ids_raw);
  const VariantPtr names(names_raw);
  const PropertyFilter filter = read_filter(names.get());
  auto ids = read_ids(ids_value.get());
  // An empty id list means every entry in the layout.
  if (ids.empty()) {
    for (const auto& entry : m_layout.entries()) ids.push_back(entry.id);
  }
  GVariantBuilder builder;
  g_variant_builder_init(&builder, variant_type("a(ia{sv})"));
  for (const auto id : ids) {
    // Ids that yield no properties are left out of the reply instead of failing the whole call.
    if (GVariant* props = m_layout.properties(id, filter)) {
      g_variant_builder_add(&builder, "(i@a{sv})", id, props);
    }
  }
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&builder)));
}

void DBusMenu::get_property(GVariant* parameters, GDBusMethodInvocation* invocation) const {
  gint32 id = 0;
  const gchar* name = nullptr;
  g_variant_get(parameters, "(i&s)", &id, &name);
  // The filter holds only the requested name, and the value is then looked up from that reduced
  // set.
  const VariantPtr props = adopt_variant(m_layout.properties(id, PropertyFilter{name}));
  const VariantPtr value(props ? g_variant_lookup_value(props.get(), name, nullptr) : nullptr);
  if (!value) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "menu item %d has no property %s", id, name);
    return;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
}

void DBusMenu::single_event(GVariant* parameters, GDBusMethodInvocation* invocation) {
  gint32 id = 0;
  const gchar* event_id = nullptr;
  // The event data and timestamp are skipped by passing nullptr for them.
  g_variant_get(parameters, "(i&svu)", &id, &event_id, nullptr, nullptr);
  const EventOutcome outcome = event(id, event_id);
  if (!outcome.known) return return_unknown_id(invocation, id);
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // Last: the handler may replace this very menu.
  if (outcome.clicked) m_on_click(*outcome.clicked);
}

void DBusMenu::event_group(GVariant* parameters, GDBusMethodInvocation* invocation) {
  const VariantPtr events(g_variant_get_child_value(parameters, 0));
  const gsize total = g_variant_n_children(events.get());
  std::vector<std::string> clicks;
  std::vector<std::int32_t> errors;
  for (gsize i = 0; i < total; ++i) {
    gint32 id = 0;
    const gchar* event_id = nullptr;
    g_variant_get_child(events.get(), i, "(i&svu)", &id, &event_id, nullptr, nullptr);
    const EventOutcome outcome = event(id, event_id);
    if (!outcome.known) errors.push_back(id);
    if (outcome.clicked) clicks.push_back(*outcome.clicked);
  }
  // The call fails only when every event named an unknown id. With partial failures, the bad ids
  // go back in idErrors and the known clicks are still delivered. An empty list succeeds with no
  // errors.
  if (total > 0 && errors.size() == total) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "no menu item matched any event");
    return;
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", int_array(errors)));
  // Clicks run after the reply and in the order of the events, for the same reason as in
  // single_event.
  for (const auto& item_id : clicks) m_on_click(item_id);
}

void DBusMenu::about_to_show(GVariant* parameters, GDBusMethodInvocation* invocation) const {
  gint32 id = 0;
  g_variant_get(parameters, "(i)", &id);
  if (!m_layout.has_node(id)) return return_unknown_id(invocation, id);
  // Always FALSE: the layout is never refreshed in response to AboutToShow.
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
}

void DBusMenu::about_to_show_group(GVariant* parameters, GDBusMethodInvocation* invocation) const {
  const VariantPtr ids(g_variant_get_child_value(parameters, 0));
  std::vector<std::int32_t> errors;
  for (const auto id : read_ids(ids.get())) {
    if (!m_layout.has_node(id)) errors.push_back(id);
  }
  // updatesNeeded is always empty; unknown ids are listed in the second array rather than raised
  // as a D-Bus error.
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(@ai@ai)", int_array({}), int_array(errors)));
}

void DBusMenu::handle_call(const std::string& method, GVariant* parameters,
                           GDBusMethodInvocation* invocation) {
  if (method == "GetLayout") return get_layout(parameters, invocation);
  if (method == "GetGroupProperties") return get_group_properties(parameters, invocation);
  if (method == "GetProperty") return get_property(parameters, invocation);
  if (method == "Event") return single_event(parameters, invocation);
  if (method == "EventGroup") return event_group(parameters, invocation);
  if (method == "AboutToShow") return about_to_show(parameters, invocation);
  if (method == "AboutToShowGroup") return about_to_show_group(parameters, invocation);
  // Any method not named above gets an unknown-method error.
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                        "unknown method %s", method.c_str());
}

}  // namespace fw::linux_desktop
