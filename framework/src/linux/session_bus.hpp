#pragma once
// The session bus connection, opened without blocking. Work handed in before the connection is
// open waits in a queue and runs on the main context once it is.
#include <gio/gio.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fw/pinned.hpp"
#include "glib/handles.hpp"

namespace fw::linux_desktop {

class SessionBus : Pinned {
 public:
  using Work = std::function<void(GDBusConnection&)>;

  SessionBus();
  ~SessionBus();

  // Runs work now when the bus is open (on the calling thread), later when it is still opening;
  // false once the bus is known to be out of reach, with the reason in failure().
  bool when_open(Work work);
  [[nodiscard]] std::optional<std::string> failure() const;

 private:
  static void on_bus_ready(GObject* source, GAsyncResult* result, gpointer self);
  void opened(GDBusConnection* connection, std::optional<std::string> failure);

  GObjectPtr<GCancellable> m_cancellable;
  mutable std::mutex m_mutex;
  GObjectPtr<GDBusConnection> m_connection;
  std::optional<std::string> m_failure;
  bool m_ready = false;  // open and the queue drained
  std::vector<Work> m_pending;
};

}  // namespace fw::linux_desktop
