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
  FakeNotificationServer();
  ~FakeNotificationServer();

  // (summary, body) of every Notify call, in order.
  std::vector<std::pair<std::string, std::string>> shown;
  bool owned = false;

 private:
  static void on_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                      const gchar* interface, const gchar* method, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer data);

  GDBusConnection* m_bus = nullptr;
  GDBusNodeInfo* m_node = nullptr;
  guint m_object = 0;
  guint m_name = 0;
};

}  // namespace fw_gtk_test
