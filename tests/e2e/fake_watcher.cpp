// Stands in for a panel's StatusNotifierWatcher with a host registered, as KDE's or a GNOME
// extension's runs it: owns org.kde.StatusNotifierWatcher and says IsStatusNotifierHostRegistered.
// Writes "ready" to the log once the name is owned; ends on SIGTERM, and the host goes with it.
//
//   fake_watcher LOG
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <fstream>

namespace {

// Introspection data for a single interface: two methods that each take one string, two read-only
// properties and one signal. main parses it, and on_bus exports its first and only interface.
constexpr const char* k_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

// State shared by every callback through the user-data pointer. status becomes the exit code: it
// stays 0 unless an export or name failure sets it to 1 before quitting the loop.
struct Watcher {
  const char* log_path = nullptr;
  GDBusNodeInfo* node = nullptr;
  GMainLoop* loop = nullptr;
  int status = 0;
};

// Every method call on the exported interface, whatever its name, gets an empty reply. Arguments
// are ignored, so registrations are accepted but not recorded anywhere.
void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
               GDBusMethodInvocation* invocation, gpointer) {
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// ProtocolVersion reads 0. Any other property name, which with this XML can only be
// IsStatusNotifierHostRegistered, reads true, so every client sees a host as registered.
GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                      GError**, gpointer) {
  if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  return g_variant_new_boolean(TRUE);
}

// There is no set_property handler, which matches the read-only access in the XML.
const GDBusInterfaceVTable k_vtable = {on_method, on_property, nullptr, {}};

// Runs once the bus connection exists and before the name is acquired. Exporting here means the
// object is already in place when a client first sees the name. A return of 0 means the export
// failed.
void on_bus(GDBusConnection* connection, const gchar*, gpointer data) {
  auto& watcher = *static_cast<Watcher*>(data);
  if (g_dbus_connection_register_object(connection, "/StatusNotifierWatcher",
                                        watcher.node->interfaces[0], &k_vtable, &watcher, nullptr,
                                        nullptr) == 0) {
    std::fprintf(stderr, "cannot export the watcher\n");
    watcher.status = 1;
    g_main_loop_quit(watcher.loop);
  }
}

// Opens the log in append mode for each call, so earlier contents are kept. Because on_bus
// exported the object first, a test that waits for "ready" can query the watcher at once.
void on_name(GDBusConnection*, const gchar*, gpointer data) {
  std::ofstream(static_cast<Watcher*>(data)->log_path, std::ios::app) << "ready\n";
}

// With DO_NOT_QUEUE, a name that is already owned reports here at once instead of waiting in line.
// This also fires if the connection cannot be made.
void on_name_lost(GDBusConnection*, const gchar*, gpointer data) {
  auto& watcher = *static_cast<Watcher*>(data);
  std::fprintf(stderr, "org.kde.StatusNotifierWatcher is taken or the bus is gone\n");
  watcher.status = 1;
  g_main_loop_quit(watcher.loop);
}

// Only quits the loop, so main still releases the name and frees resources. The exit status keeps
// whatever value it had, which is 0 after a clean run.
gboolean on_term(gpointer data) {
  g_main_loop_quit(static_cast<Watcher*>(data)->loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fake_watcher LOG\n");
    return 2;
  }
  Watcher watcher;
  watcher.log_path = argv[1];
  watcher.node = g_dbus_node_info_new_for_xml(k_xml, nullptr);
  watcher.loop = g_main_loop_new(nullptr, FALSE);
  // SIGTERM and SIGINT both end the loop normally, so cleanup runs in either case.
  g_unix_signal_add(SIGTERM, on_term, &watcher);
  g_unix_signal_add(SIGINT, on_term, &watcher);
  const guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher",
                                     G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_bus, on_name,
                                     on_name_lost, &watcher, nullptr);
  g_main_loop_run(watcher.loop);
  // Releases the bus name after the loop has stopped, and the exported object goes with the
  // connection.
  g_bus_unown_name(owner);
  g_main_loop_unref(watcher.loop);
  g_dbus_node_info_unref(watcher.node);
  return watcher.status;
}
