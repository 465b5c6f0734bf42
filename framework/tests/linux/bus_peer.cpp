/*
 * Test helpers for a second client on the session bus, used to reach the code under test from
 * outside it. BusPeer opens its own connection at DBUS_SESSION_BUS_ADDRESS and turns GDBus's
 * asynchronous calls into blocking ones by spinning run_until until a callback flags completion.
 * Through it a test can call methods, read properties, own names, export objects and collect
 * received signals in m_signals. Each export replaces the single stored method handler, so every
 * exported object goes to the latest one. The destructor undoes each subscription, registration
 * and owned name before closing the connection.
 */
#include "bus_peer.hpp"

#include <cstdlib>

namespace fw::linux_desktop::testing {

// The predicate is never true, so this always runs for the full time.
void settle(std::chrono::milliseconds time) {
  run_until([] { return false; }, time);
}

// The variable must be set and non-empty.
bool have_session_bus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address && *address;
}

// The flags authenticate as a client and register with the bus, which gives the peer a unique
// name; any failure aborts through g_error.
BusPeer::BusPeer() {
  GError* raw = nullptr;
  m_connection = GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
      std::getenv("DBUS_SESSION_BUS_ADDRESS"),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &raw));
  ErrorPtr error(raw);
  if (!m_connection) g_error("test bus peer: %s", error_text(error.get()).c_str());
}

BusPeer::~BusPeer() {
  for (auto id : m_subscriptions) g_dbus_connection_signal_unsubscribe(m_connection.get(), id);
  for (auto id : m_registrations) g_dbus_connection_unregister_object(m_connection.get(), id);
  for (const auto& name : m_names) g_bus_unown_name(name->id);
  // Closing drops the names at once, as when a desktop process exits.
  g_dbus_connection_close_sync(m_connection.get(), nullptr, nullptr);
}

std::string BusPeer::unique_name() const { return g_dbus_connection_get_unique_name(m_connection.get()); }

// Reply lives on this stack frame and the callback writes it; the six-second wait runs one second
// past the 5000 ms call timeout, so a timeout still reports its error. On success the error text
// is left empty.
VariantPtr BusPeer::call(const std::string& destination, const std::string& path, const std::string& interface,
                         const std::string& method, GVariant* args, std::string* error) {
  struct Reply {
    bool done = false;
    VariantPtr value;
    std::string error;
  } reply;
  g_dbus_connection_call(
      m_connection.get(), destination.c_str(), path.c_str(), interface.c_str(), method.c_str(), args, nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* r = static_cast<Reply*>(data);
        GError* raw = nullptr;
        r->value.reset(g_dbus_connection_call_finish(reinterpret_cast<GDBusConnection*>(source), result, &raw));
        ErrorPtr e(raw);
        if (e) r->error = e->message;
        r->done = true;
      },
      &reply);
  run_until([&] { return reply.done; }, 6s);
  if (error) *error = reply.error;
  return std::move(reply.value);
}

VariantPtr BusPeer::get_property(const std::string& destination, const std::string& path,
                                 const std::string& interface, const std::string& name) {
  auto reply = call(destination, path, "org.freedesktop.DBus.Properties", "Get",
                    g_variant_new("(ss)", interface.c_str(), name.c_str()));
  // A failed call gives a null reply, passed straight back.
  if (!reply) return nullptr;
  GVariant* boxed = nullptr;
  // Get answers with a single variant; unpacking it with (v) hands back a new reference, now owned
  // by the returned VariantPtr.
  g_variant_get(reply.get(), "(v)", &boxed);
  return VariantPtr(boxed);
}

// DO_NOT_QUEUE makes the bus answer at once with acquired or lost, rather than queueing the
// request. The NameState is owned through unique_ptr, so the address the callbacks get stays valid
// as m_names grows.
bool BusPeer::own_name(const std::string& name) {
  auto& state = *m_names.emplace_back(std::make_unique<NameState>());
  state.id = g_bus_own_name_on_connection(
      m_connection.get(), name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
      [](GDBusConnection*, const gchar*, gpointer data) { static_cast<NameState*>(data)->acquired = true; },
      [](GDBusConnection*, const gchar*, gpointer data) { static_cast<NameState*>(data)->lost = true; }, &state,
      nullptr);
  run_until([&] { return state.acquired || state.lost; });
  return state.acquired;
}

void BusPeer::export_object(const std::string& path, const char* xml, MethodHandler handler) {
  // Static because GDBus keeps the pointer for the life of the registration. Only the first
  // interface in the XML is registered.
  static const GDBusInterfaceVTable vtable{&BusPeer::on_method_call, nullptr, nullptr, {}};
  m_handler = std::move(handler);
  m_nodes.push_back(parse_node_info(xml));
  GError* raw = nullptr;
  const guint id = g_dbus_connection_register_object(m_connection.get(), path.c_str(),
                                                     m_nodes.back()->interfaces[0], &vtable, this, nullptr, &raw);
  ErrorPtr error(raw);
  if (id == 0) g_error("export %s: %s", path.c_str(), error_text(error.get()).c_str());
  m_registrations.push_back(id);
}

void BusPeer::on_method_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self) {
  static_cast<BusPeer*>(self)->m_handler(sender, method, parameters, invocation);
}

// Nullptr sender and path match the signal from any sender on any object.
void BusPeer::subscribe(const char* interface, const char* member) {
  m_subscriptions.push_back(g_dbus_connection_signal_subscribe(
      m_connection.get(), nullptr, interface, member, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      &BusPeer::on_signal, this, nullptr));
  // The match rule goes out unanswered; a round trip makes sure the bus has it before we go on.
  call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", nullptr);
}

// Copies sender, path and member, and takes its own reference to the parameters so they outlive
// the callback.
void BusPeer::on_signal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                        const gchar* member, GVariant* parameters, gpointer self) {
  static_cast<BusPeer*>(self)->m_signals.push_back(
      Signal{sender, path, member, VariantPtr(g_variant_ref(parameters))});
}

}  // namespace fw::linux_desktop::testing
