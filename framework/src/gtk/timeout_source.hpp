#pragma once
// A one-shot GLib timeout on the default main context, removed when its owner goes.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace fw::gtk {

class TimeoutSource {
 public:
  TimeoutSource(std::chrono::milliseconds delay, std::function<void()> fire)
      : m_source(
            g_timeout_source_new(static_cast<guint>(std::max<std::int64_t>(delay.count(), 0)))) {
    g_source_set_callback(
        m_source,
        [](gpointer data) -> gboolean {
          // Copied first: the callback may drop this source and, with it, `data`.
          auto fire_now = *static_cast<std::function<void()>*>(data);
          fire_now();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fire)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(m_source, nullptr);
  }
  ~TimeoutSource() {
    if (m_source != nullptr) {
      g_source_destroy(m_source);
      g_source_unref(m_source);
    }
  }
  TimeoutSource(const TimeoutSource&) = delete;
  TimeoutSource& operator=(const TimeoutSource&) = delete;
  TimeoutSource(TimeoutSource&& other) noexcept
      : m_source(std::exchange(other.m_source, nullptr)) {}
  TimeoutSource& operator=(TimeoutSource&&) = delete;

 private:
  GSource* m_source;
};

}  // namespace fw::gtk
