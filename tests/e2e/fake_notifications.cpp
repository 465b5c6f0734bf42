// Stands in for the desktop's notification server on the session bus: owns
// org.freedesktop.Notifications, lists the "actions" capability, answers Notify with a fresh id
// and appends one line per notification, "app<TAB>summary<TAB>body", to the log, and
// "id<TAB>summary<TAB>actions" to LOG.actions. Writes "ready" once the name is owned. SIGUSR1
// clicks the newest notification: ActivationToken, then ActionInvoked "default".
//
//   fake_notifications LOG
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "notifications_interface.hpp"

namespace {

using fw::linux_desktop::testing::k_notifications_interface;

struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};
struct LoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

// The one state shared by every callback through its user-data pointer; next_id is the id of the
// newest notification, 0 until the first Notify, and connection stays null until the bus is
// acquired.
struct Server {
  std::string log_path;
  std::unique_ptr<GDBusNodeInfo, NodeInfoUnref> node;
  std::unique_ptr<GMainLoop, LoopUnref> loop;
  guint32 next_id = 0;
  int status = 0;
  GDBusConnection* connection = nullptr;
};

// Opens and closes the file on every line, so each line is flushed at once and a test polling the
// log sees it.
void append_line(const std::string& path, const std::string& line) {
  std::ofstream log(path, std::ios::app);
  log << line << '\n';
}

void append_line(const Server& server, const std::string& line) { append_line(server.log_path, line); }

// Child 5 of Notify's parameters is the actions array; "&s" borrows each string while the array is
// alive, and the entries are joined with commas, so ["default","Open"] becomes "default,Open".
std::string joined_actions(GVariant* parameters) {
  GVariant* list = g_variant_get_child_value(parameters, 5);
  std::string out;
  GVariantIter iter;
  g_variant_iter_init(&iter, list);
  const gchar* action = nullptr;
  while (g_variant_iter_next(&iter, "&s", &action)) out += (out.empty() ? "" : ",") + std::string(action);
  g_variant_unref(list);
  return out;
}

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& server = *static_cast<Server*>(data);
  const std::string name = method;
  // Every Notify gets a fresh id counting from 1, as next_id is raised before use; the id it
  // returns and the one logged to LOG.actions are the same.
  if (name == "Notify") {
    const gchar* app = nullptr;
    const gchar* summary = nullptr;
    const gchar* body = nullptr;
    g_variant_get_child(parameters, 0, "&s", &app);
    g_variant_get_child(parameters, 3, "&s", &summary);
    g_variant_get_child(parameters, 4, "&s", &body);
    append_line(server, std::string(app) + '\t' + summary + '\t' + body);
    ++server.next_id;
    append_line(server.log_path + ".actions",
                std::to_string(server.next_id) + '\t' + summary + '\t' + joined_actions(parameters));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", server.next_id));
  } else if (name == "GetCapabilities") {
    const gchar* caps[] = {"body", "actions", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(ssss)", "fake", "quorvane-e2e", "1", "1.2"));
  } else {
    // Any other method, such as CloseNotification, gets an empty reply.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

// Only method calls are served; there are no property handlers.
const GDBusInterfaceVTable k_vtable = {on_method, nullptr, nullptr, {}};

// Registers the object as soon as the connection exists, before the name is owned; a failed
// registration ends the loop with status 1.
void on_bus(GDBusConnection* connection, const gchar*, gpointer data) {
  auto& server = *static_cast<Server*>(data);
  server.connection = connection;
  GError* error = nullptr;
  if (g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                        server.node->interfaces[0], &k_vtable, &server, nullptr,
                                        &error) == 0) {
    std::fprintf(stderr, "register: %s\n", error->message);
    g_error_free(error);
    server.status = 1;
    g_main_loop_quit(server.loop.get());
  }
}

// "ready" is written only after the name is owned, so a test waiting for it knows Notify calls
// will reach this process.
void on_name(GDBusConnection*, const gchar*, gpointer data) {
  append_line(*static_cast<Server*>(data), "ready");
}

// With DO_NOT_QUEUE, a name already owned by another process ends the server at once instead of
// waiting in the queue.
void on_name_lost(GDBusConnection*, const gchar*, gpointer data) {
  auto& server = *static_cast<Server*>(data);
  std::fprintf(stderr, "org.freedesktop.Notifications is taken or the bus is gone\n");
  server.status = 1;
  g_main_loop_quit(server.loop.get());
}

void emit(const Server& server, const char* member, GVariant* args) {
  g_dbus_connection_emit_signal(server.connection, nullptr, "/org/freedesktop/Notifications",
                                "org.freedesktop.Notifications", member, args, nullptr);
}

// Does nothing until the bus is up and one notification exists; the handler stays installed, so
// each SIGUSR1 clicks the newest notification again, the token signal always preceding
// ActionInvoked.
gboolean on_click(gpointer data) {
  const auto& server = *static_cast<Server*>(data);
  if (server.connection != nullptr && server.next_id != 0) {
    emit(server, "ActivationToken", g_variant_new("(us)", server.next_id, "e2e-click-token"));
    emit(server, "ActionInvoked", g_variant_new("(us)", server.next_id, "default"));
  }
  return G_SOURCE_CONTINUE;
}

// Removes itself and quits the loop, after which main gives up the name and returns the status.
gboolean on_term(gpointer data) {
  g_main_loop_quit(static_cast<Server*>(data)->loop.get());
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fake_notifications LOG\n");
    return 2;
  }
  Server server;
  server.log_path = argv[1];
  server.node.reset(g_dbus_node_info_new_for_xml(k_notifications_interface, nullptr));
  server.loop.reset(g_main_loop_new(nullptr, FALSE));
  // glib-unix runs these handlers from the main loop, so they may touch the Server and emit
  // signals.
  g_unix_signal_add(SIGTERM, on_term, &server);
  g_unix_signal_add(SIGINT, on_term, &server);
  g_unix_signal_add(SIGUSR1, on_click, &server);
  const guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications",
                                     G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_bus, on_name, on_name_lost,
                                     &server, nullptr);
  g_main_loop_run(server.loop.get());
  g_bus_unown_name(owner);
  return server.status;
}
