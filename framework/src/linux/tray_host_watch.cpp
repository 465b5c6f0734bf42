/*
 * Reports whether a panel shows tray icons by asking the StatusNotifierWatcher for its
 * IsStatusNotifierHostRegistered property. It asks when the watcher appears, and again on host
 * registration and property signals from the watcher's current unique name. Each question bumps a
 * generation counter, so only the newest answer is reported. A vanishing watcher reports false at
 * once. attach() must be called once before anything is reported.
 */
#include "tray_host_watch.hpp"

#include <memory>
#include <utility>

namespace fw::linux_desktop {

namespace {

constexpr const char* k_watcher = "org.kde.StatusNotifierWatcher";
constexpr const char* k_path = "/StatusNotifierWatcher";

}  // namespace

TrayHostWatch::TrayHostWatch(Handler on_change)
    : m_on_change(std::move(on_change)),
      m_cancellable(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

// Cancelling first makes any pending on_property call return on CANCELLED before it can reach the
// freed object.
TrayHostWatch::~TrayHostWatch() {
  g_cancellable_cancel(m_cancellable.get());
  if (m_subscription != 0) g_dbus_connection_signal_unsubscribe(m_connection.get(), m_subscription);
  if (m_watch != 0) g_bus_unwatch_name(m_watch);
}

// The reference is kept so later property calls and the unsubscribe in the destructor have a live
// connection.
void TrayHostWatch::attach(GDBusConnection& connection) {
  m_connection = GObjectPtr<GDBusConnection>::retain(&connection);
  // Host registrations and property changes of the watcher; the sender is checked on arrival.
  m_subscription = g_dbus_connection_signal_subscribe(&connection, nullptr, nullptr, nullptr,
                                                      k_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                      &TrayHostWatch::on_signal, this, nullptr);
  m_watch = g_bus_watch_name_on_connection(&connection, k_watcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           &TrayHostWatch::on_watcher_appeared,
                                           &TrayHostWatch::on_watcher_vanished, this, nullptr);
}

void TrayHostWatch::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                        gpointer self) {
  auto* watch = static_cast<TrayHostWatch*>(self);
  // The unique name is stored so on_signal can ignore senders that merely claim to be the watcher.
  watch->m_owner = owner;
  watch->ask();
}

void TrayHostWatch::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* watch = static_cast<TrayHostWatch*>(self);
  watch->m_owner.clear();
  // Bumping the generation drops an answer that is still on its way from the old watcher.
  ++watch->m_generation;
  watch->report(false);
}

void TrayHostWatch::on_signal(GDBusConnection*, const gchar* sender, const gchar*,
                              const gchar* interface, const gchar* member, GVariant*,
                              gpointer self) {
  auto* watch = static_cast<TrayHostWatch*>(self);
  // Signals are ignored while no watcher runs or when they come from any other sender.
  if (watch->m_owner.empty() || g_strcmp0(sender, watch->m_owner.c_str()) != 0) return;
  const std::string name = member;
  const bool host_signal =
      g_strcmp0(interface, k_watcher) == 0 &&
      (name == "StatusNotifierHostRegistered" || name == "StatusNotifierHostUnregistered");
  const bool property_change = name == "PropertiesChanged";
  // Another host may still be registered when one goes: the watcher's property says.
  if (host_signal || property_change) watch->ask();
}

void TrayHostWatch::ask() {
  // Only the answer to the newest question counts. For example, after two quick signals, the first
  // reply carries generation 1 and is dropped once the counter is 2.
  const std::uint64_t generation = ++m_generation;
  g_dbus_connection_call(
      m_connection.get(), m_owner.c_str(), k_path, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", k_watcher, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, m_cancellable.get(), &TrayHostWatch::on_property,
      new Asked{this, generation});
}

void TrayHostWatch::on_property(GObject* source, GAsyncResult* result, gpointer data) {
  // The unique_ptr frees the request on every return path, the cancelled one included.
  const std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
  GError* raw = nullptr;
  const VariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  const ErrorPtr error(raw);
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
    return;  // watch gone
  auto* watch = asked->watch;
  if (asked->generation != watch->m_generation) return;
  bool present = false;
  // A watcher that cannot say counts as none: a window then stays reachable in the taskbar.
  if (reply) {
    GVariant* value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    // A value that is not a boolean counts as false.
    present = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
  }
  watch->report(present);
}

void TrayHostWatch::report(bool present) {
  // m_present starts empty, so the first result is always reported, even false. After that, only
  // changes are reported.
  if (m_present == present) return;
  m_present = present;
  if (m_on_change) m_on_change(present);
}

}  // namespace fw::linux_desktop
