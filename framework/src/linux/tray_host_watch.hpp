#pragma once
// Whether a panel shows tray icons: a StatusNotifierWatcher runs and says a host is registered
// with it. Reported when first known and on every change, on the main context.
#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "fw/pinned.hpp"
#include "glib/handles.hpp"

namespace fw::linux_desktop {

class TrayHostWatch : Pinned {
 public:
  using Handler = std::function<void(bool present)>;

  explicit TrayHostWatch(Handler on_change);
  ~TrayHostWatch();

  void attach(GDBusConnection& connection);

 private:
  struct Asked {
    TrayHostWatch* watch;
    std::uint64_t generation;
  };

  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                  gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self);
  static void on_signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                        const gchar* member, GVariant* parameters, gpointer self);
  static void on_property(GObject* source, GAsyncResult* result, gpointer data);

  void ask();
  void report(bool present);

  Handler m_on_change;
  GObjectPtr<GCancellable> m_cancellable;
  GObjectPtr<GDBusConnection> m_connection;
  guint m_watch = 0;
  guint m_subscription = 0;
  std::string m_owner;             // the watcher's unique name while it runs
  std::uint64_t m_generation = 0;  // answers to an older question are dropped
  std::optional<bool> m_present;   // as last reported
};

}  // namespace fw::linux_desktop
