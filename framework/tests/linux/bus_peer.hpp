#pragma once
// Test-side helpers: a second connection to the private session bus that plays the desktop's
// part.
#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fw/pinned.hpp"
#include "glib/handles.hpp"
#include "run_until.hpp"

namespace fw::linux_desktop::testing {

using namespace std::chrono_literals;

// Lets pending work on the default context run for a short while.
void settle(std::chrono::milliseconds time = 100ms);

bool have_session_bus();

// A separate connection, so the fake peers have their own unique name.
class BusPeer : Pinned {
 public:
  BusPeer();
  ~BusPeer();

  [[nodiscard]] GDBusConnection* connection() const { return m_connection.get(); }
  [[nodiscard]] std::string unique_name() const;

  // Calls without blocking the main context; the reply, or nothing with the error in error.
  VariantPtr call(const std::string& destination, const std::string& path, const std::string& interface,
                  const std::string& method, GVariant* args, std::string* error = nullptr);
  VariantPtr get_property(const std::string& destination, const std::string& path,
                          const std::string& interface, const std::string& name);
  bool own_name(const std::string& name);
  // Exports an interface described by xml; method calls go to handler.
  using MethodHandler = std::function<void(const std::string& sender, const std::string& method,
                                           GVariant* parameters, GDBusMethodInvocation* invocation)>;
  void export_object(const std::string& path, const char* xml, MethodHandler handler);

  struct Signal {
    std::string sender;
    std::string path;
    std::string member;
    VariantPtr parameters;
  };
  // Records every matching signal in signals().
  void subscribe(const char* interface, const char* member);
  [[nodiscard]] const std::vector<Signal>& signals() const { return m_signals; }

 private:
  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
  static void on_signal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                        const gchar* member, GVariant* parameters, gpointer self);

  GObjectPtr<GDBusConnection> m_connection;
  std::vector<NodeInfoPtr> m_nodes;
  std::vector<guint> m_registrations;
  std::vector<guint> m_subscriptions;
  struct NameState {
    guint id = 0;
    bool acquired = false;
    bool lost = false;
  };
  std::vector<std::unique_ptr<NameState>> m_names;
  MethodHandler m_handler;
  std::vector<Signal> m_signals;
};

}  // namespace fw::linux_desktop::testing
