/*
 * Sends notifications to the org.freedesktop.Notifications server and routes clicks on their
 * default action back to the owner. A name watch tracks which connection owns the server name.
 * Each owner change bumps m_generation, forgets remembered clicks and asks the new owner for its
 * capabilities. Sends made while the owner or its capabilities are unknown wait in m_waiting until
 * the answer comes or the owner vanishes. A clickable notification is sent with an asynchronous
 * Notify, and the returned id is mapped to its click string, which a later ActionInvoked signal
 * looks up. m_mutex guards the state shared between send() and the bus callbacks.
 */
#include "notification_center.hpp"

#include <algorithm>
#include <memory>
#include <utility>

namespace fw::linux_desktop {

namespace {

constexpr const char* k_name = "org.freedesktop.Notifications";
constexpr const char* k_path = "/org/freedesktop/Notifications";

// Only the destructor cancels m_cancellable, so a cancelled reply means the center must not be
// touched.
bool cancelled(const GError* error) {
  return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

bool lists_actions(GVariant* reply) {
  // The reply is (as); child 0 is the string array. Only the array container is freed, since its
  // strings belong to the variant.
  GVariant* list = g_variant_get_child_value(reply, 0);
  gsize count = 0;
  const gchar** names = g_variant_get_strv(list, &count);
  const bool found = std::any_of(names, names + count,
                                 [](const gchar* name) { return g_strcmp0(name, "actions") == 0; });
  g_free(static_cast<gpointer>(names));
  g_variant_unref(list);
  return found;
}

}  // namespace

NotificationCenter::NotificationCenter(ClickHandler on_click)
    : m_on_click(std::move(on_click)),
      m_cancellable(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

NotificationCenter::~NotificationCenter() {
  // Cancelling first makes pending replies return without touching this object.
  g_cancellable_cancel(m_cancellable.get());
  if (m_subscription != 0) g_dbus_connection_signal_unsubscribe(m_connection.get(), m_subscription);
  if (m_watch != 0) g_bus_unwatch_name(m_watch);
}

void NotificationCenter::attach(GDBusConnection& connection) {
  m_connection = GObjectPtr<GDBusConnection>::retain(&connection);
  // Any sender: the owner is checked against the watch, which knows it for certain.
  m_subscription = g_dbus_connection_signal_subscribe(
      &connection, nullptr, k_name, nullptr, k_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      &NotificationCenter::on_signal, this, nullptr);
  // The watch reports the name's current state through one of the two handlers, which moves
  // m_server off Unknown.
  m_watch = g_bus_watch_name_on_connection(&connection, k_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           &NotificationCenter::on_owner_appeared,
                                           &NotificationCenter::on_owner_vanished, this, nullptr);
}

void NotificationCenter::on_owner_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                           gpointer self) {
  auto* center = static_cast<NotificationCenter*>(self);
  // send() may run on another thread, so every state change happens under the mutex.
  const std::lock_guard lock(center->m_mutex);
  center->server_changed(Server::Present, owner);
}

void NotificationCenter::on_owner_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* center = static_cast<NotificationCenter*>(self);
  const std::lock_guard lock(center->m_mutex);
  center->server_changed(Server::Absent, {});
}

void NotificationCenter::server_changed(Server server, std::string owner) {
  m_server = server;
  m_owner = std::move(owner);
  ++m_generation;
  // Ids belong to the server that gave them.
  m_clicks.clear();
  m_click_order.clear();
  m_token.reset();
  m_capabilities_known = false;
  m_actions = false;
  if (server == Server::Absent) {
    // Sent anyway: the bus may start a server for it.
    release_waiting();
    return;
  }
  // The call goes to the owner's unique name with auto-start off, so only that owner answers. The
  // Asked box is freed by on_capabilities.
  g_dbus_connection_call(m_connection.get(), m_owner.c_str(), k_path, k_name, "GetCapabilities",
                         nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                         m_cancellable.get(), &NotificationCenter::on_capabilities,
                         new Asked{this, m_generation});
}

void NotificationCenter::on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
  // The box is owned from here on every path, cancellation included.
  const std::unique_ptr<Asked> ask(static_cast<Asked*>(data));
  GError* raw = nullptr;
  const VariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  const ErrorPtr error(raw);
  if (cancelled(error.get())) return;  // the center is gone
  auto* center = ask->center;
  const std::lock_guard lock(center->m_mutex);
  // If the owner asked at generation 3 has since vanished, the generation is 4 and the answer is
  // ignored.
  if (ask->generation != center->m_generation) return;  // asked of an owner that has gone
  center->m_capabilities_known = true;
  // A server that cannot say gets none: actions it does not know would only be dropped.
  center->m_actions = reply && lists_actions(reply.get());
  center->release_waiting();
}

void NotificationCenter::send(const NotifierIdentity& identity,
                              const backend::Notification& notification) {
  const std::lock_guard lock(m_mutex);
  // With the server known to be absent nothing queues; the notification is sent straight away.
  const bool asking =
      m_server == Server::Unknown || (m_server == Server::Present && !m_capabilities_known);
  if (asking) {
    m_waiting.push_back({identity, notification});
    return;
  }
  dispatch(identity, notification);
}

void NotificationCenter::release_waiting() {
  std::deque<Waiting> waiting;
  // Waiting sends go out in arrival order and leave the queue empty.
  waiting.swap(m_waiting);
  for (const auto& item : waiting) dispatch(item.identity, item.notification);
}

void NotificationCenter::dispatch(const NotifierIdentity& identity,
                                  const backend::Notification& notification) {
  // Without action support or a click string, the plain send path is used and no id is tracked.
  const bool clickable = m_actions && !notification.click.empty();
  if (!clickable) {
    send_notification(*m_connection.get(), identity, notification);
    return;
  }
  // Only a clickable one needs its id back; the reply is not waited for.
  g_dbus_connection_call(m_connection.get(), k_name, k_path, k_name, "Notify",
                         notify_arguments(identity, notification, true), G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, m_cancellable.get(),
                         &NotificationCenter::on_notified,
                         new Sent{this, m_generation, notification.click});
}

void NotificationCenter::on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Sent> sent(static_cast<Sent*>(data));
  GError* raw = nullptr;
  const VariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  const ErrorPtr error(raw);
  // A failed Notify leaves no click to remember.
  if (cancelled(error.get()) || !reply) return;
  auto* center = sent->center;
  const std::lock_guard lock(center->m_mutex);
  // An id from an earlier server could match an unrelated notification.
  if (sent->generation != center->m_generation) return;
  guint32 id = 0;
  g_variant_get(reply.get(), "(u)", &id);
  center->remember(id, std::move(sent->click));
}

void NotificationCenter::remember(std::uint32_t id, std::string click) {
  // A reused id replaces its click without being queued twice. Past kMaxClicks, the oldest ids are
  // dropped first.
  if (m_clicks.insert_or_assign(id, std::move(click)).second) m_click_order.push_back(id);
  while (m_clicks.size() > kMaxClicks) {
    m_clicks.erase(m_click_order.front());
    m_click_order.pop_front();
  }
}

std::optional<std::string> NotificationCenter::take_click(std::uint32_t id) {
  const auto it = m_clicks.find(id);
  if (it == m_clicks.end()) return std::nullopt;
  std::string click = std::move(it->second);
  m_clicks.erase(it);
  // The id also leaves the order queue, so a later eviction cannot remove a newer entry that
  // reuses it.
  std::erase(m_click_order, id);
  return click;
}

void NotificationCenter::on_signal(GDBusConnection*, const gchar* sender, const gchar*,
                                   const gchar*, const gchar* member, GVariant* parameters,
                                   gpointer self) {
  auto* center = static_cast<NotificationCenter*>(self);
  const std::string signal = member;
  std::optional<std::string> click;
  std::string token;
  {
    const std::lock_guard lock(center->m_mutex);
    // Signals are subscribed from any sender, so here anything not from the watched owner is
    // dropped.
    if (center->m_server != Server::Present || g_strcmp0(sender, center->m_owner.c_str()) != 0)
      return;
    if (signal == "NotificationClosed" &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 id = 0;
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
      (void)center->take_click(id);
      return;
    }
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
    guint32 id = 0;
    const gchar* text = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &text);
    if (signal == "ActivationToken") {
      // Sent just before the action it belongs to.
      if (center->m_clicks.contains(id)) center->m_token.emplace(id, text);
      return;
    }
    // Only the "default" action counts as a click.
    if (signal != "ActionInvoked" || g_strcmp0(text, "default") != 0) return;
    click = center->take_click(id);
    if (!click) return;  // another program's notification, or one already closed
    // The token is used only when it names this id; it is reset either way, so a stale token
    // cannot reach a later click.
    if (center->m_token && center->m_token->first == id) token = std::move(center->m_token->second);
    center->m_token.reset();
  }
  // The handler runs after the lock is released.
  if (center->m_on_click) center->m_on_click(*click, token);
}

}  // namespace fw::linux_desktop
