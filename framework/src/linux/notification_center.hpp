#pragma once
// Notifications that can be clicked. Follows the notification server's name owner and asks each
// new owner for its capabilities; only a server that lists "actions" is sent the "default"
// action. A click (ActionInvoked "default") on one of this app's own notifications comes back
// with the click it was shown with, and the activation token the server sent just before it.
//
// Signals count only from the server's current name owner: anyone on the bus can emit a signal
// that looks like the server's. The clicks kept are bounded by NotificationClosed and a cap.
#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "fw/pinned.hpp"
#include "fw_backend/backend.hpp"
#include "glib/handles.hpp"
#include "notifier.hpp"

namespace fw::linux_desktop {

class NotificationCenter : Pinned {
 public:
  // Runs on the main context; the token is empty when the server sent none.
  using ClickHandler =
      std::function<void(const std::string& click, const std::string& activation_token)>;
  static constexpr std::size_t kMaxClicks = 64;

  explicit NotificationCenter(ClickHandler on_click);
  ~NotificationCenter();

  // Starts following the server on the connection; before send(), on the main context.
  void attach(GDBusConnection& connection);
  // Any thread; waits for nothing. Held back only while a new server's capabilities are asked.
  void send(const NotifierIdentity& identity, const backend::Notification& notification);

 private:
  enum class Server { Unknown, Absent, Present };
  struct Waiting {
    NotifierIdentity identity;
    backend::Notification notification;
  };
  struct Asked {
    NotificationCenter* center;
    std::uint64_t generation;
  };
  struct Sent {
    NotificationCenter* center;
    std::uint64_t generation;
    std::string click;
  };

  static void on_owner_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer self);
  static void on_owner_vanished(GDBusConnection*, const gchar*, gpointer self);
  static void on_capabilities(GObject* source, GAsyncResult* result, gpointer self);
  static void on_notified(GObject* source, GAsyncResult* result, gpointer sent);
  static void on_signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                        const gchar* member, GVariant* parameters, gpointer self);

  // All with m_mutex held.
  void server_changed(Server server, std::string owner);
  void dispatch(const NotifierIdentity& identity, const backend::Notification& notification);
  void release_waiting();
  void remember(std::uint32_t id, std::string click);
  std::optional<std::string> take_click(std::uint32_t id);

  ClickHandler m_on_click;
  GObjectPtr<GCancellable> m_cancellable;
  GObjectPtr<GDBusConnection> m_connection;
  guint m_watch = 0;
  guint m_subscription = 0;

  std::mutex m_mutex;
  Server m_server = Server::Unknown;
  std::string m_owner;
  std::uint64_t m_generation = 0;  // counts owners, so late replies of an old one are dropped
  bool m_capabilities_known = false;
  bool m_actions = false;
  std::deque<Waiting> m_waiting;
  std::map<std::uint32_t, std::string> m_clicks;  // notification id -> click
  std::deque<std::uint32_t> m_click_order;        // oldest first
  std::optional<std::pair<std::uint32_t, std::string>> m_token;
};

}  // namespace fw::linux_desktop
