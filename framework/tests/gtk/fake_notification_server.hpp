#pragma once
// Stands in for the desktop's notification server on the test's session bus.
#include <gio/gio.h>

#include <string>
#include <utility>
#include <vector>

#include "fw/pinned.hpp"

namespace fw_gtk_test {

class FakeNotificationServer : fw::Pinned {
 public:
  // With `lists_actions`, GetCapabilities names "actions".
  explicit FakeNotificationServer(bool lists_actions = false);
  ~FakeNotificationServer();

  // A click on notification `id`, as a server reports one: its activation token, then the
  // "default" action.
  void click(guint32 id, const char* token);

  // (summary, body) of every Notify call, in order; ids count from 1.
  std::vector<std::pair<std::string, std::string>> shown;
  std::vector<std::string> actions;  // the actions argument of each, printed
  bool owned = false;

 private:
  static void on_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                      const gchar* interface, const gchar* method, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer data);

  bool m_lists_actions = false;
  GDBusConnection* m_bus = nullptr;
  GDBusNodeInfo* m_node = nullptr;
  guint m_object = 0;
  guint m_name = 0;
};

}  // namespace fw_gtk_test
