/*
 * Stands in for the notification service on the session bus. It exports the interface described by
 * k_notifications_interface at /org/freedesktop/Notifications and claims the well-known name. One
 * static handler answers every method call and records what the app sent. The constructor iterates
 * the main context for up to 5 seconds until the name is owned; owned stays false if the bus or
 * the name cannot be had. click emits the two signals a server sends when a notification is
 * activated.
 */
#include "fake_notification_server.hpp"

#include <cstring>

#include "../linux/notifications_interface.hpp"
#include "gtk_fixture.hpp"

namespace fw_gtk_test {

using fw::linux_desktop::testing::k_notifications_interface;

FakeNotificationServer::FakeNotificationServer(bool lists_actions) : m_lists_actions(lists_actions) {
  m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // Without a session bus every handle stays empty, and the destructor skips each one.
  if (m_bus == nullptr) return;
  m_node = g_dbus_node_info_new_for_xml(k_notifications_interface, nullptr);
  // Static, so the vtable outlives the registration that points at it.
  static const GDBusInterfaceVTable vtable{&FakeNotificationServer::on_call, nullptr, nullptr, {}};
  m_object = g_dbus_connection_register_object(m_bus, "/org/freedesktop/Notifications",
                                               m_node->interfaces[0], &vtable, this, nullptr,
                                               nullptr);
  m_name = g_bus_own_name_on_connection(
      m_bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer data) {
        static_cast<FakeNotificationServer*>(data)->owned = true;
      },
      nullptr, this, nullptr);
  // The wait's result is not checked; callers read owned.
  wait_until([this] { return owned; }, 5000);
}

FakeNotificationServer::~FakeNotificationServer() {
  // Releases in the reverse order of acquisition: name, object, node info, then connection.
  if (m_name != 0) g_bus_unown_name(m_name);
  if (m_object != 0) g_dbus_connection_unregister_object(m_bus, m_object);
  if (m_node != nullptr) g_dbus_node_info_unref(m_node);
  if (m_bus != nullptr) g_object_unref(m_bus);
}

void FakeNotificationServer::click(guint32 id, const char* token) {
  // ActivationToken is emitted before ActionInvoked, the order a server uses for a click.
  for (auto* signal : {"ActivationToken", "ActionInvoked"}) {
    const bool is_token = std::strcmp(signal, "ActivationToken") == 0;
    g_dbus_connection_emit_signal(m_bus, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", signal,
                                  g_variant_new("(us)", id, is_token ? token : "default"), nullptr);
  }
}

void FakeNotificationServer::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* method, GVariant* parameters,
                                     GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<FakeNotificationServer*>(data);
  if (std::strcmp(method, "Notify") == 0) {
    const char* summary = nullptr;
    const char* body = nullptr;
    // In the Notify signature children 3 and 4 are summary and body. "&s" borrows the strings from
    // parameters, and emplace_back copies them into std::string.
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    self->shown.emplace_back(summary, body);
    GVariant* actions = g_variant_get_child_value(parameters, 5);
    gchar* printed = g_variant_print(actions, FALSE);
    self->actions.emplace_back(printed);
    g_free(printed);
    g_variant_unref(actions);
    // The id returned is the count after recording, so the first notification gets 1.
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(u)", static_cast<guint32>(self->shown.size())));
  } else if (std::strcmp(method, "GetCapabilities") == 0) {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new_parsed(self->m_lists_actions ? "(['body', 'actions'],)" : "(['body'],)"));
  } else if (std::strcmp(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(ssss)", "fake", "test", "1", "1.2"));
  } else {
    // Any other method gets an empty reply.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

}  // namespace fw_gtk_test
