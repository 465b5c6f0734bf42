/*
 * Opens the session bus asynchronously and queues work until the connection is open. When the
 * connection arrives the queue is drained in order on the callback's thread. If opening fails, the
 * queue is dropped and every later when_open() returns false.
 */
#include "session_bus.hpp"

namespace fw::linux_desktop {

SessionBus::SessionBus() : m_cancellable(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  g_bus_get(G_BUS_TYPE_SESSION, m_cancellable.get(), &SessionBus::on_bus_ready, this);
}

// Cancelling makes on_bus_ready see CANCELLED and return before it touches the freed object.
SessionBus::~SessionBus() { g_cancellable_cancel(m_cancellable.get()); }

void SessionBus::on_bus_ready(GObject*, GAsyncResult* result, gpointer self) {
  GError* raw = nullptr;
  GDBusConnection* connection = g_bus_get_finish(result, &raw);
  ErrorPtr error(raw);
  // Cancelled means the owner is gone: touch nothing.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* bus = static_cast<SessionBus*>(self);
  if (!connection) {
    bus->opened(nullptr, "session bus: " + error_text(error.get()));
    return;
  }
  bus->opened(connection, std::nullopt);
}

// A failure clears queued work under the lock, so none of it ever runs.
void SessionBus::opened(GDBusConnection* connection, std::optional<std::string> failure) {
  {
    std::lock_guard lock(m_mutex);
    // On failure this adopts a null pointer, and the failure text marks the bus as out of reach.
    m_connection = GObjectPtr<GDBusConnection>::adopt(connection);
    m_failure = std::move(failure);
    if (m_failure) m_pending.clear();
  }
  if (!connection) return;
  // Work handed in while the queue drains joins the queue, so everything keeps its order.
  for (;;) {
    std::vector<Work> pending;
    {
      std::lock_guard lock(m_mutex);
      if (m_pending.empty()) {
        // The ready flag is set only under the lock with the queue empty. So when_open() can never
        // run new work ahead of work that was queued earlier.
        m_ready = true;
        return;
      }
      pending.swap(m_pending);
    }
    // Work runs without the lock. Work that calls when_open() then queues behind the current batch
    // instead of deadlocking.
    for (auto& work : pending) work(*connection);
  }
}

bool SessionBus::when_open(Work work) {
  GDBusConnection* connection = nullptr;
  {
    std::lock_guard lock(m_mutex);
    // Once a failure is recorded, work is refused rather than queued forever.
    if (m_failure) return false;
    if (!m_ready) {
      m_pending.push_back(std::move(work));
      return true;
    }
    // Once ready, the connection is never replaced, so the pointer stays valid after the lock is
    // released.
    connection = m_connection.get();
  }
  work(*connection);
  return true;
}

std::optional<std::string> SessionBus::failure() const {
  std::lock_guard lock(m_mutex);
  return m_failure;
}

}  // namespace fw::linux_desktop
