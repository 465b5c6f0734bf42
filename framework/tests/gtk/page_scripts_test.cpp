// The add-ons' page scripts in a real page: the web Notification interface backed by the
// notification commands, and the opener's handling of new-window and modified clicks.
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
    fw::register_plugin(builder, fw::opener_plugin());
  };
  const auto pattern = "http://127.0.0.1:" + std::to_string(server.port()) + "/*";
  for (const auto* key : {"notifications/is_permission_granted",
                          "notifications/request_permission", "notifications/notify"}) {
    auto parsed = fw::acl::parse_remote_capability_url_pattern(pattern);
    options.grants.allowed[key].push_back(fw::acl::Grant{std::move(parsed).value(), {"site"}, {}});
  }
  return options;
}

fw::ViewBuilder blank_view(const std::string& label) {
  return fw::new_view_builder(label, fw::ViewContent::external(*fw::parse_url("about:blank")));
}

constexpr const char* kShow = R"(
  return await new Promise((resolve) => {
    const n = new Notification('Quorvane', {body: 'Ada 2 notifikasi baharu'});
    n.onshow = () => resolve('show');
    n.onerror = () => resolve('error');
  });)";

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
    wait_until([] { return false; }, 300);
    EXPECT_EQ(desktop.shown.size(), 1u);
  });
}

TEST(GtkPageScripts, OpenerTakesNewWindowAndModifiedClicks) {
  HttpServer server;
  server.page("/links", R"(<!doctype html>
    <a id="blank" target="_blank" href="https://example.invalid/x">x</a>
    <a id="plain" href="#here">y</a>
    <a id="mail" href="mailto:someone@example.invalid">m</a>
    <a id="download" target="_blank" download href="/file.pdf">d</a>
    <a id="ftp" target="_blank" href="ftp://example.invalid/f">f</a>)");
  struct Case {
    std::string link;
    std::string modifiers;  // MouseEvent init fields
    bool taken;             // the opener cancelled the click
  };
  const std::vector<Case> cases{
      {"blank", "", true},           {"plain", "ctrlKey: true", true},
      {"plain", "shiftKey: true", true}, {"mail", "shiftKey: true", true},
      {"plain", "", false},          {"mail", "", false},
      {"download", "", false},       {"ftp", "", false},
      {"blank", "button: 1", false},
  };
  int new_windows = 0;
  GtkApp app(with_plugins(server));
  app.run([&](const fw::AppRef& ref) {
    auto builder = blank_view("site");
    fw::set_new_window_hook(builder, [&](const fw::Url&, const fw::WindowFeatures&) {
      ++new_windows;
      return fw::NewWindowResponse::Deny;
    });
    make_window(ref, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "site", server.url("/links")));
    for (const auto& c : cases) {
      // A listener after the opener's notes what it decided and keeps the page in place.
      const auto dispatched = run_js(
          ref, "site",
          "let taken = null;"
          "addEventListener('click', (e) => { taken = e.defaultPrevented; e.preventDefault(); },"
          " {once: true});"
          "document.getElementById('" + c.link + "').dispatchEvent(new MouseEvent('click', "
          "{bubbles: true, cancelable: true, " + c.modifiers + "}));"
          "return taken");
      EXPECT_EQ(dispatched.text, c.taken ? "true" : "false") << c.link << " " << c.modifiers;
    }
    // The opener's own command is granted to no page here, so taken clicks open nothing.
    wait_until([] { return false; }, 300);
    EXPECT_EQ(new_windows, 0);
  });
}

}  // namespace
}  // namespace fw_gtk_test
