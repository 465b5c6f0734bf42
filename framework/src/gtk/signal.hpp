#pragma once
// Typed signal connections. GLib's G_CALLBACK is an old-style cast, kept in this one place.
#include <glib-object.h>

#include <utility>

namespace fw::gtk {

template <class Fn>
GCallback to_gcallback(Fn* fn) {
  return reinterpret_cast<GCallback>(fn);  // NOLINT: GLib calls it with the signal's signature
}

// A connection with a plain data pointer, cut when the Connection is destroyed.
class Connection {
 public:
  Connection() = default;
  template <class Fn>
  Connection(gpointer instance, const char* signal, Fn* handler, gpointer data)
      : m_instance(instance),
        m_id(g_signal_connect_data(instance, signal, to_gcallback(handler), data, nullptr,
                                   GConnectFlags(0))) {
    g_object_add_weak_pointer(static_cast<GObject*>(m_instance), &m_instance);
  }
  ~Connection() { disconnect(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept { *this = std::move(other); }
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      disconnect();
      m_instance = other.m_instance;
      m_id = other.m_id;
      if (m_instance != nullptr) {
        g_object_remove_weak_pointer(static_cast<GObject*>(m_instance), &other.m_instance);
        g_object_add_weak_pointer(static_cast<GObject*>(m_instance), &m_instance);
      }
      other.m_instance = nullptr;
      other.m_id = 0;
    }
    return *this;
  }

  void disconnect() {
    if (m_instance != nullptr) {
      g_signal_handler_disconnect(m_instance, m_id);
      g_object_remove_weak_pointer(static_cast<GObject*>(m_instance), &m_instance);
    }
    m_instance = nullptr;
    m_id = 0;
  }

 private:
  gpointer m_instance = nullptr;
  gulong m_id = 0;
};

}  // namespace fw::gtk
