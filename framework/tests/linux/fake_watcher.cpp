/*
 * Provides a fake tray watcher on its own bus connection that records each item registration
 * together with the caller's unique name. The object is exported before the well-known name is
 * claimed, so any client that sees the name can already call the methods. Host registrations get a
 * reply but are not recorded.
 */
#include "fake_watcher.hpp"

namespace fw::linux_desktop::testing {

namespace {

constexpr const char* k_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  </interface>
</node>)xml";

}  // namespace

FakeWatcher::FakeWatcher() {
  m_peer.export_object("/StatusNotifierWatcher", k_xml,
                       [this](const std::string& sender, const std::string& method, GVariant* parameters,
                              GDBusMethodInvocation* invocation) {
                         if (method == "RegisterStatusNotifierItem") {
                           const gchar* service = nullptr;
                           // "&s" borrows the string from parameters for the duration of the call;
                           // building the Registration copies it into a std::string.
                           g_variant_get(parameters, "(&s)", &service);
                           m_registrations.push_back({sender, service});
                         }
                         g_dbus_method_invocation_return_value(invocation, nullptr);
                       });
  if (!m_peer.own_name("org.kde.StatusNotifierWatcher")) g_error("fake watcher: name taken");
}

}  // namespace fw::linux_desktop::testing
