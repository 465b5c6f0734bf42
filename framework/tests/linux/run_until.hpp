#pragma once
// The one way the GLib-based tests wait: run the default main context until something has
// happened. The deadline only fails a test; it never stands in for an ordering.
#include <glib.h>

#include <chrono>
#include <functional>

namespace fw::linux_desktop::testing {

// Iterates the default main context until done() holds or the timeout passes; returns done().
inline bool run_until(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Some conditions (a file another process writes) wake no source: look again every 10 ms.
  const guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return done();
}

}  // namespace fw::linux_desktop::testing
