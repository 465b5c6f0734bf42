#pragma once
// One interface exported at an object path for as long as its owner lives. The owner answers
// calls through handle_call() and property reads through property(), and sends its signals here.
#include <gio/gio.h>

#include <optional>
#include <string>

#include "fw/pinned.hpp"
#include "glib/handles.hpp"

namespace fw::linux_desktop {

class ExportedObject : Pinned {
 public:
  ExportedObject() = default;
  ~ExportedObject();

  // Exports `owner`, which must outlive this object; on failure, "<path>: <reason>".
  template <class Owner>
  std::optional<std::string> attach(GDBusConnection& connection, const std::string& path,
                                    const GDBusInterfaceInfo& interface, Owner& owner) {
    static const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
          static_cast<Owner*>(data)->handle_call(method, parameters, invocation);
        },
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
           GError**, gpointer data) -> GVariant* {
          return static_cast<const Owner*>(data)->property(property);
        },
        nullptr,
        {}};
    return register_object(connection, path, interface, vtable, &owner);
  }

  // Sends a signal from the object; before it is exported, the arguments are only dropped.
  void emit(const char* interface, const char* signal, GVariant* args) const;
  [[nodiscard]] GDBusConnection* connection() const { return m_connection.get(); }

 private:
  std::optional<std::string> register_object(GDBusConnection& connection, const std::string& path,
                                             const GDBusInterfaceInfo& interface,
                                             const GDBusInterfaceVTable& vtable, gpointer owner);

  GObjectPtr<GDBusConnection> m_connection;
  std::string m_path;
  guint m_registration = 0;
};

}  // namespace fw::linux_desktop
