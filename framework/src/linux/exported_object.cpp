/*
 * Registers one D-Bus object and unregisters it when destroyed. A registration id of 0 means "not
 * exported", and both the destructor and emit check it. The connection is retained only after
 * registration succeeds.
 */
#include "exported_object.hpp"

namespace fw::linux_desktop {

ExportedObject::~ExportedObject() {
  // Only a registered object unregisters, using the connection retained at registration.
  if (m_registration != 0) g_dbus_connection_unregister_object(m_connection.get(), m_registration);
}

std::optional<std::string> ExportedObject::register_object(GDBusConnection& connection,
                                                           const std::string& path,
                                                           const GDBusInterfaceInfo& interface,
                                                           const GDBusInterfaceVTable& vtable,
                                                           gpointer owner) {
  GError* raw = nullptr;
  m_registration = g_dbus_connection_register_object(&connection, path.c_str(),
                                                     const_cast<GDBusInterfaceInfo*>(&interface),
                                                     &vtable, owner, nullptr, &raw);
  // The error is owned at once, so it is freed on success and failure alike.
  const ErrorPtr error(raw);
  if (m_registration == 0) return path + ": " + error_text(error.get());
  m_connection = GObjectPtr<GDBusConnection>::retain(&connection);
  m_path = path;
  return std::nullopt;
}

void ExportedObject::emit(const char* interface, const char* signal, GVariant* args) const {
  if (m_registration == 0) {
    // Signal arguments are usually a floating value; sinking and releasing them frees them when
    // nothing is sent.
    adopt_variant(args);
    return;
  }
  g_dbus_connection_emit_signal(m_connection.get(), nullptr, m_path.c_str(), interface, signal,
                                args, nullptr);
}

}  // namespace fw::linux_desktop
