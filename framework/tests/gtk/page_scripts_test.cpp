// The add-ons' page scripts in a real page: the web Notification interface backed by the
// notification commands.
#include <gtest/gtest.h>

#include "fake_notification_server.hpp"
#include "fw/plugins.hpp"
#include "fw/remote_pattern.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

AppOptions with_plugins(const HttpServer& server) {
  AppOptions options;
  options.configure = [](fw::AppBuilder& builder) {
    fw::register_plugin(builder, fw::notification_plugin());
  };
  const auto pattern = "http://127.0.0.1:" + std::to_string(server.port()) + "/*";
  for (const auto* key : {"notifications/is_permission_granted",
                          "notifications/request_permission", "notifications/notify"}) {
    auto parsed = fw::acl::parse_remote_capability_url_pattern(pattern);
    options.grants.allowed[key].push_back(fw::acl::Grant{std::move(parsed).value(), {"site"}, {}});
  }
  return options;
}

// Shows a notification with `body` and tells whether the page heard "show" or "error".
std::string show(const std::string& body) {
  return R"(
  return await new Promise((resolve) => {
    const n = new Notification('Quorvane', {body: ')" +
         body + R"('});
    n.onshow = () => resolve('show');
    n.onerror = () => resolve('error');
  });)";
}
const std::string kShow = show("Ada 2 notifikasi baharu");
const std::string kShowLater = show("Ada 3 notifikasi baharu");

TEST(GtkPageScripts, NotificationInterfaceUsesTheNotificationCommands) {
  HttpServer server;
  server.page("/site", "<!doctype html><title>site</title>");
  FakeNotificationServer desktop;
  ASSERT_TRUE(desktop.owned);
  GtkApp app(with_plugins(server));
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300,
                {{blank_view("site"), {0, 0, 200, 300}}, {blank_view("other"), {200, 0, 200, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "site", server.url("/site")));
    ASSERT_TRUE(load_and_wait(ref, "other", server.url("/site")));

    EXPECT_TRUE(wait_until(
        [&] { return run_js(ref, "site", "return Notification.permission").text == "\"granted\""; }));
    EXPECT_EQ(run_js(ref, "site", "return await Notification.requestPermission()").text,
              "\"granted\"");
    EXPECT_EQ(run_js(ref, "site", kShow).text, "\"show\"");
    ASSERT_TRUE(wait_until([&] { return desktop.shown.size() == 1; }));
    EXPECT_EQ(desktop.shown[0].first, "Quorvane");
    EXPECT_EQ(desktop.shown[0].second, "Ada 2 notifikasi baharu");

    // A view the tables do not grant gets the interface, but nothing reaches the desktop.
    EXPECT_EQ(run_js(ref, "other", "return Notification.permission").text, "\"default\"");
    EXPECT_EQ(run_js(ref, "other", "return await Notification.requestPermission()").text,
              "\"denied\"");
    EXPECT_EQ(run_js(ref, "other", kShow).text, "\"error\"");
    // The granted view's next notification takes the same way to the desktop, after the
    // refused one would have: once it is there, the refused one never will be.
    EXPECT_EQ(run_js(ref, "site", kShowLater).text, "\"show\"");
    ASSERT_TRUE(wait_until([&] { return desktop.shown.size() >= 2; }));
    EXPECT_EQ(desktop.shown.size(), 2u);
    EXPECT_EQ(desktop.shown[1].second, "Ada 3 notifikasi baharu");
  });
}

}  // namespace
}  // namespace fw_gtk_test
