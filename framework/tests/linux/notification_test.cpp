#include <algorithm>
#include <memory>
#include <string>

#include "notifications_interface.hpp"
#include "services_fixture.hpp"

namespace fw::linux_desktop::testing {
namespace {

// A notification server that never answers, so a caller that waited would hang.
class SilentServer {
 public:
  SilentServer() {
    m_peer.export_object("/org/freedesktop/Notifications", k_notifications_interface,
                         [this](const std::string&, const std::string& method, GVariant* parameters,
                                GDBusMethodInvocation* invocation) {
                           // Asked once per server before anything is sent; only Notify stays unanswered.
                           if (method == "GetCapabilities") {
                             g_dbus_method_invocation_return_value(invocation, g_variant_new_parsed("(['body'],)"));
                             return;
                           }
                           calls.push_back(printed(parameters));
                           m_held.push_back(invocation);
                         });
    if (!m_peer.own_name("org.freedesktop.Notifications")) g_error("notification name taken");
  }
  ~SilentServer() {
    for (auto* invocation : m_held) g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1U));
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  SilentServer(SilentServer&&) = delete;
  SilentServer& operator=(SilentServer&&) = delete;

  std::vector<std::string> calls;

 private:
  BusPeer m_peer;
  std::vector<GDBusMethodInvocation*> m_held;
};

using NotificationTest = ServicesTest;

TEST_F(NotificationTest, NotifyCarriesTheAppIdentityAndALiteralBody) {
  auto server = std::make_unique<SilentServer>();
  // Sent before the bus is open: queued, not lost.
  ASSERT_TRUE(services->show_notification({"", "", "Quorvane · Muat turun", "Disimpan: /tmp/a<b>&c.pdf"}).ok());
  ASSERT_TRUE(services->show_notification({"Other", "x", "Tajuk", ""}).ok());
  // A file name need not be UTF-8; D-Bus strings must be.
  ASSERT_TRUE(services->show_notification({"", "", "Bad \xff", "x\xfe<"}).ok());
  ASSERT_TRUE(run_until([&] { return server->calls.size() == 3; }));
  EXPECT_EQ(server->calls[0],
            "('Quorvane', 0, 'com.brellwick.quorvane', 'Quorvane · Muat turun', "
            "'Disimpan: /tmp/a&lt;b&gt;&amp;c.pdf', [], {'desktop-entry': <'com.brellwick.quorvane'>}, -1)");
  EXPECT_EQ(server->calls[1],
            "('Other', 0, 'com.brellwick.quorvane', 'Tajuk', '', [], "
            "{'desktop-entry': <'com.brellwick.quorvane'>}, -1)");
  EXPECT_EQ(server->calls[2],
            "('Quorvane', 0, 'com.brellwick.quorvane', 'Bad \uFFFD', 'x\uFFFD&lt;', [], "
            "{'desktop-entry': <'com.brellwick.quorvane'>}, -1)");
}

TEST_F(NotificationTest, WithoutAServerTheCallReturnsAtOnce) {
  BusPeer dock;
  dock.subscribe("com.canonical.Unity.LauncherEntry", "Update");
  ASSERT_TRUE(services->show_notification({"", "", "first", "opens the bus"}).ok());
  // Nothing answers these; a call that waited for an answer would hold up the test, and the
  // next notification behind it.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(services->show_notification({"", "", "t", "b"}).ok());
  // The badge goes out on the same connection after them, so once it is there they are gone.
  ASSERT_TRUE(services->set_badge(1).ok());
  ASSERT_TRUE(run_until([&] { return !dock.signals().empty(); }));

  auto server = std::make_unique<SilentServer>();
  ASSERT_TRUE(services->show_notification({"", "", "later", ""}).ok());
  // The earlier ones may still reach the server if it came up before they were sent; nothing
  // waits behind them, so "later" comes last and once.
  const auto later = [&] {
    return std::count_if(server->calls.begin(), server->calls.end(),
                         [](const std::string& call) { return call.find("'later'") != std::string::npos; });
  };
  ASSERT_TRUE(run_until([&] { return later() == 1; }));
  EXPECT_NE(server->calls.back().find("'later'"), std::string::npos) << server->calls.back();
}

TEST_F(NotificationTest, BadgeUpdatesNameTheDesktopEntry) {
  BusPeer dock;
  dock.subscribe("com.canonical.Unity.LauncherEntry", "Update");
  ASSERT_TRUE(services->set_badge(12).ok());
  ASSERT_TRUE(services->set_badge(std::nullopt).ok());
  ASSERT_TRUE(run_until([&] { return dock.signals().size() == 2; }));
  EXPECT_EQ(printed(dock.signals()[0].parameters.get()),
            "('application://com.brellwick.quorvane.desktop', {'count': <int64 12>, 'count-visible': <true>})");
  EXPECT_EQ(printed(dock.signals()[1].parameters.get()),
            "('application://com.brellwick.quorvane.desktop', {'count': <int64 0>, 'count-visible': <false>})");
}

}  // namespace
}  // namespace fw::linux_desktop::testing
