#include <chrono>
#include <iostream>
#include <memory>

#include "services_fixture.hpp"

namespace fw::linux_desktop::testing {
namespace {

constexpr const char* k_server_xml = R"xml(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
  </interface>
</node>)xml";

// A notification server that never answers, so a caller that waited would hang.
class SilentServer {
 public:
  SilentServer() {
    m_peer.export_object("/org/freedesktop/Notifications", k_server_xml,
                         [this](const std::string&, const std::string&, GVariant* parameters,
                                GDBusMethodInvocation* invocation) {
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
  ASSERT_TRUE(services->show_notification({"", "", "first", "opens the bus"}).ok());
  settle(200ms);
  using Clock = std::chrono::steady_clock;
  constexpr int k_calls = 200;
  Clock::duration slowest{};
  const auto start = Clock::now();
  for (int i = 0; i < k_calls; ++i) {
    const auto before = Clock::now();
    ASSERT_TRUE(services->show_notification({"", "", "t", "b"}).ok());
    slowest = std::max(slowest, Clock::now() - before);
  }
  const auto total = Clock::now() - start;
  const auto mean_us = std::chrono::duration<double, std::micro>(total).count() / k_calls;
  const auto max_us = std::chrono::duration<double, std::micro>(slowest).count();
  RecordProperty("notify_mean_us", std::to_string(mean_us));
  RecordProperty("notify_max_us", std::to_string(max_us));
  std::cout << "show_notification with no server: mean " << mean_us << " us, max " << max_us << " us\n";
  settle(100ms);  // the bus's errors for the missing service arrive and are dropped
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
