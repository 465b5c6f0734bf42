// Clicks on notifications and the tray host's presence, against fakes on the private bus.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bus_peer.hpp"
#include "linux/desktop_services.hpp"
#include "linux/notification_center.hpp"
#include "notifications_interface.hpp"
#include "services_fixture.hpp"

namespace fw::linux_desktop::testing {
namespace {

// The path and interface shared by FakeServer's exported object and the signals it emits.
constexpr const char* k_path = "/org/freedesktop/Notifications";
constexpr const char* k_interface = "org.freedesktop.Notifications";

// A notification server that lists the given capabilities and hands out ids from 1.
class FakeServer {
 public:
  // The object is exported before the name is owned, so a client that sees the name already finds
  // the object; if the name is taken, g_error aborts the test.
  explicit FakeServer(std::vector<std::string> capabilities)
      : m_capabilities(std::move(capabilities)) {
    m_peer.export_object(
        k_path, k_notifications_interface,
        [this](const std::string&, const std::string& method, GVariant* parameters,
               GDBusMethodInvocation* invocation) { answer(method, parameters, invocation); });
    if (!m_peer.own_name(k_interface)) g_error("notification name taken");
  }

  // Emitted from the server's own connection, as a real server does.
  void emit(const char* member, GVariant* args) { emit_from(m_peer, member, args); }
  // This is static so a test can send the same signal from another connection, whose sender is
  // then not the server's unique name. Flushing sends the signal out before the test starts
  // waiting.
  static void emit_from(BusPeer& peer, const char* member, GVariant* args) {
    g_dbus_connection_emit_signal(peer.connection(), nullptr, k_path, k_interface, member, args,
                                  nullptr);
    g_dbus_connection_flush_sync(peer.connection(), nullptr, nullptr);
  }

  // Entry i belongs to the Notify that was given id i + 1.
  std::vector<std::string> actions;  // the actions argument of each Notify, printed

 private:
  void answer(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
    // The "^as" format needs a null-terminated array; the pointers point into m_capabilities,
    // which outlives the call.
    if (method == "GetCapabilities") {
      std::vector<const gchar*> names;
      for (const auto& name : m_capabilities) names.push_back(name.c_str());
      names.push_back(nullptr);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", names.data()));
    } else if (method == "Notify") {
      // Child 5 of the Notify parameters is the actions array. The reply id is the number of
      // Notify calls so far, so ids run 1, 2, 3 in order.
      const VariantPtr list(g_variant_get_child_value(parameters, 5));
      actions.push_back(printed(list.get()));
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(u)", static_cast<guint32>(actions.size())));
    } else {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  BusPeer m_peer;
  std::vector<std::string> m_capabilities;
};

// Equality and PrintTo let EXPECT_EQ compare vectors of clicks and print them readably when a
// check fails.
struct Click {
  std::string click;
  std::string token;
  bool operator==(const Click&) const = default;
  friend void PrintTo(const Click& c, std::ostream* os) { *os << c.click << " (token " << c.token << ")"; }
};

class NotificationClickTest : public ::testing::Test {
 protected:
  // Every test here needs the private bus for its fakes, so without one the test is skipped.
  void SetUp() override {
    if (!have_session_bus())
      GTEST_SKIP() << "needs a private session bus: run under dbus-run-session";
  }
  // Services are destroyed first, then the work their teardown queued gets a short time to run
  // before the next test.
  void TearDown() override {
    services.reset();
    settle(20ms);
  }

  // The callbacks only append to clicks and hosts, which the tests poll through run_until. Each
  // test creates any fake server before calling this.
  void start_services() {
    DesktopCallbacks callbacks;
    callbacks.notification_clicked = [this](const std::string& click, const std::string& token) {
      clicks.push_back({click, token});
    };
    callbacks.tray_host_changed = [this](bool present) { hosts.push_back(present); };
    services = std::make_unique<DesktopServices>(
        DesktopIdentity{"Quorvane", "com.brellwick.quorvane", "com.brellwick.quorvane.desktop"},
        std::move(callbacks));
  }

  // The click string is the last field; an empty click leads to an empty actions array, as the
  // second Notify below shows.
  void notify(const std::string& title, const std::string& click) {
    ASSERT_TRUE(services->show_notification({"", "", title, "", click}).ok());
  }

  std::unique_ptr<DesktopServices> services;
  std::vector<Click> clicks;
  std::vector<bool> hosts;
};

// The printed actions array the server records for a notification that has a click.
constexpr const char* k_clickable = "['default', 'Buka']";

TEST_F(NotificationClickTest, OwnClickComesBackWithItsTokenAndOnlyOnce) {
  FakeServer server({"body", "actions"});
  start_services();
  notify("feed", "notifications");
  notify("plain", "");
  ASSERT_TRUE(run_until([&] { return server.actions.size() == 2; }));
  EXPECT_EQ(server.actions[0], k_clickable);
  EXPECT_EQ(server.actions[1], "[]");

  // The ids follow Notify order: feed is 1, plain is 2 and again is 3. The token comes before the
  // click on id 1, so that click carries token-1, while the click on id 3 has no token.
  server.emit("ActivationToken", g_variant_new("(us)", 1U, "token-1"));
  server.emit("ActionInvoked", g_variant_new("(us)", 1U, "default"));
  ASSERT_TRUE(run_until([&] { return !clicks.empty(); }));
  // A second click on the same notification: it was taken, and the token went with it.
  server.emit("ActionInvoked", g_variant_new("(us)", 1U, "default"));
  // This is sent after the repeated click, so waiting for exactly two clicks also shows that the
  // repeat added none.
  notify("again", "file:/tmp/a.pdf");
  ASSERT_TRUE(run_until([&] { return server.actions.size() == 3; }));
  server.emit("ActionInvoked", g_variant_new("(us)", 3U, "default"));
  ASSERT_TRUE(run_until([&] { return clicks.size() == 2; }));
  EXPECT_EQ(clicks, (std::vector<Click>{{"notifications", "token-1"}, {"file:/tmp/a.pdf", ""}}));
}

TEST_F(NotificationClickTest, SignalsThatAreNotAClickOnOurOwnNotificationAreIgnored) {
  FakeServer server({"actions"});
  start_services();
  // The ids go 1 to 4 in the order closed, other action, impostor, kept.
  for (const char* title : {"closed", "other action", "impostor", "kept"}) notify(title, title);
  ASSERT_TRUE(run_until([&] { return server.actions.size() == 4; }));
  BusPeer impostor;
  // Only id 4's default action, sent from the server's own connection, should count. Id 1 was
  // closed, id 2 used another action, id 77 was never issued and id 3's signal came from a
  // different connection.
  server.emit("NotificationClosed", g_variant_new("(uu)", 1U, 2U));
  server.emit("ActionInvoked", g_variant_new("(us)", 1U, "default"));   // closed before
  server.emit("ActionInvoked", g_variant_new("(us)", 2U, "reply"));     // not the click
  server.emit("ActionInvoked", g_variant_new("(us)", 77U, "default"));  // another program's
  FakeServer::emit_from(impostor, "ActionInvoked", g_variant_new("(us)", 3U, "default"));
  server.emit("ActionInvoked", g_variant_new("(us)", 4U, "default"));
  // The wait ends at the first click; the settle then gives any wrongly accepted signal time to
  // show up.
  ASSERT_TRUE(run_until([&] { return !clicks.empty(); }));
  settle(100ms);
  EXPECT_EQ(clicks, (std::vector<Click>{{"kept", ""}}));
}

TEST_F(NotificationClickTest, AServerWithoutActionsGetsNone) {
  // Without the "actions" capability, notifications carry no actions, so a default ActionInvoked
  // is not taken as a click.
  FakeServer server({"body", "body-markup"});
  start_services();
  notify("feed", "notifications");
  ASSERT_TRUE(run_until([&] { return server.actions.size() == 1; }));
  EXPECT_EQ(server.actions[0], "[]");
  server.emit("ActionInvoked", g_variant_new("(us)", 1U, "default"));
  settle(100ms);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(NotificationClickTest, OnlyTheNewestClicksAreKept) {
  FakeServer server({"actions"});
  start_services();
  // With one notification more than the clicks kept, click-1 is dropped: its ActionInvoked gives
  // nothing, while click-2's is still delivered.
  const auto count = NotificationCenter::kMaxClicks + 1;
  for (std::size_t i = 1; i <= count; ++i) notify("n", "click-" + std::to_string(i));
  ASSERT_TRUE(run_until([&] { return server.actions.size() == count; }));
  settle(50ms);  // the last replies
  server.emit("ActionInvoked", g_variant_new("(us)", 1U, "default"));
  server.emit("ActionInvoked", g_variant_new("(us)", 2U, "default"));
  ASSERT_TRUE(run_until([&] { return !clicks.empty(); }));
  settle(100ms);
  EXPECT_EQ(clicks, (std::vector<Click>{{"click-2", ""}}));
}

// A StatusNotifierWatcher with the host property a panel's watcher has.
class HostWatcher {
 public:
  HostWatcher() {
    // The node is static, so the interface info stays valid for as long as a registration uses it.
    static const NodeInfoPtr node = parse_node_info(R"xml(<node>
      <interface name="org.kde.StatusNotifierWatcher">
        <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
        <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
        <signal name="StatusNotifierHostRegistered"/>
        <signal name="StatusNotifierHostUnregistered"/>
      </interface></node>)xml");
    // Methods get an empty reply, the property getter reads m_host through the user-data pointer,
    // and no setter is given because the property is read-only.
    static const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           GDBusMethodInvocation* invocation,
           gpointer) { g_dbus_method_invocation_return_value(invocation, nullptr); },
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
           gpointer self) {
          return g_variant_new_boolean(static_cast<HostWatcher*>(self)->m_host);
        },
        nullptr,
        {}};
    // The object is registered before the name is owned, so it is already there when a client sees
    // the watcher.
    m_object =
        g_dbus_connection_register_object(m_peer.connection(), "/StatusNotifierWatcher",
                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
    if (!m_peer.own_name("org.kde.StatusNotifierWatcher")) g_error("watcher name taken");
  }
  // Unregistering first means the getter can no longer be called with a pointer to a destroyed
  // watcher.
  ~HostWatcher() { g_dbus_connection_unregister_object(m_peer.connection(), m_object); }
  HostWatcher(const HostWatcher&) = delete;
  HostWatcher& operator=(const HostWatcher&) = delete;
  HostWatcher(HostWatcher&&) = delete;
  HostWatcher& operator=(HostWatcher&&) = delete;

  // The property is updated before the signal goes out, so a client that reads it after the signal
  // sees the new value. from lets a test send the same signal from another connection.
  void set_host(bool registered, BusPeer* from = nullptr) {
    m_host = registered;
    BusPeer& sender = from != nullptr ? *from : m_peer;
    g_dbus_connection_emit_signal(
        sender.connection(), nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
        registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", nullptr,
        nullptr);
  }

 private:
  BusPeer m_peer;
  guint m_object = 0;
  bool m_host = false;
};

// Expected reports: false with no watcher, true and false following the watcher's signals, nothing
// for the stranger's signal, true again, and false when the watcher leaves.
TEST_F(NotificationClickTest, TrayHostFollowsTheWatcherAndItsHosts) {
  start_services();
  ASSERT_TRUE(run_until([&] { return hosts.size() == 1; }));  // no watcher at all
  auto watcher = std::make_unique<HostWatcher>();
  settle(100ms);  // a watcher without a host changes nothing
  watcher->set_host(true);
  ASSERT_TRUE(run_until([&] { return hosts.size() == 2; }));
  watcher->set_host(false);
  ASSERT_TRUE(run_until([&] { return hosts.size() == 3; }));
  // Only the watcher's own word counts: a stranger's signal makes nothing be asked again.
  BusPeer stranger;
  // This also sets m_host to true, yet no report follows; only the watcher's own signal below
  // brings the fourth report.
  watcher->set_host(true, &stranger);
  settle(100ms);
  EXPECT_EQ(hosts.size(), 3U);
  watcher->set_host(true);
  ASSERT_TRUE(run_until([&] { return hosts.size() == 4; }));
  watcher.reset();  // the panel quits
  ASSERT_TRUE(run_until([&] { return hosts.size() == 5; }));
  EXPECT_EQ(hosts, (std::vector<bool>{false, true, false, true, false}));
}

}  // namespace
}  // namespace fw::linux_desktop::testing
