// The notification and opener add-ons: their services and their page commands.
#include <gtest/gtest.h>

#include "fw/plugins.hpp"
#include "test_app.hpp"
#include "fw/window.hpp"

namespace {

using fw::Json;

// Only the registration of the two plugins depends on the flag. The grants for the four page
// commands are the same either way and name "site", the label of the view the fixture adds.
fw_test::TestApp app_with_plugins(bool registered) {
  return fw_test::TestApp(
      [registered](fw::AppBuilder& b) {
        if (!registered) return;
        fw::register_plugin(b, fw::notification_plugin());
        fw::register_plugin(b, fw::opener_plugin());
      },
      fw_test::context_with(fw_test::grants({{"notifications/is_permission_granted", "site", true},
                                             {"notifications/request_permission", "site", true},
                                             {"notifications/notify", "site", true},
                                             {"opener/open_url", "site", true}})));
}

class Plugins : public ::testing::Test {
 protected:
  // Creates window "main" and view "site", so page commands have a page to come from.
  Plugins() {
    auto w = fw::build_window(t.app(), fw_test::window_spec("main"));
    EXPECT_TRUE(fw::add_child_view(*w, fw::new_view_builder("site", fw::ViewContent::built_in("i.html")),
                                   {0, 0}, {1, 1})
                    .ok());
  }
  // Sends a command as if from page "site" and blocks on get() until the answer arrives.
  fw::Answer call(const std::string& name, const Json& args = Json::object()) {
    return t.platform().call("site", name, args).get();
  }
  fw_test::TestApp t = app_with_plugins(true);
};

// The caller supplies only the title and body; the application name and id are filled in on the
// way to the platform, and an empty body is passed through as empty.
TEST_F(Plugins, NotificationsCarryTheApplicationsIdentity) {
  ASSERT_TRUE(fw::show_notification(t.app(), "Title", "").ok());
  const auto shown = t.platform().notifications();
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown[0].app_name, "Demo");
  EXPECT_EQ(shown[0].app_id, "test.example.demo");
  EXPECT_EQ(shown[0].title, "Title");
  EXPECT_EQ(shown[0].body, "");
}

// The failed notify is reported under the command name "notify", not its "notifications/" path.
// Only the successful notify reaches the platform, so exactly one notification is recorded.
TEST_F(Plugins, NotificationPageCommands) {
  EXPECT_EQ(*call("notifications/is_permission_granted"), Json(true));
  EXPECT_EQ(*call("notifications/request_permission"), Json("granted"));
  EXPECT_TRUE(call("notifications/notify", {{"title", "A"}, {"body", "B"}})->is_null());
  const auto missing = call("notifications/notify", {{"body", "B"}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message,
            "invalid args `title` for command `notify`: command notify missing required key title");
  const auto shown = t.platform().notifications();
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown[0].title, "A");
  EXPECT_EQ(shown[0].body, "B");
}

// Only the http and https addresses are opened. The file, ftp, javascript and unparsable inputs
// are refused, as is a url that is not a string, and opened() lists just the accepted ones, in
// call order.
TEST_F(Plugins, OpenUrlTakesOnlyWebMailAndPhoneAddresses) {
  EXPECT_TRUE(call("opener/open_url", {{"url", "https://example.test/a"}}).ok());
  EXPECT_TRUE(call("opener/open_url", {{"url", "http://example.test/b"}}).ok());
  for (const auto* refused : {"file:///etc/passwd", "ftp://example.test/x", "javascript:alert(1)", "not a url"}) {
    const auto answer = call("opener/open_url", {{"url", refused}});
    EXPECT_FALSE(answer.ok()) << refused;
  }
  EXPECT_FALSE(call("opener/open_url", {{"url", 5}}).ok());
  EXPECT_EQ(t.platform().opened(),
            (std::vector<std::string>{"https://example.test/a", "http://example.test/b"}));
}

// An injected platform fault turns into a failed result for the caller instead of being ignored.
TEST_F(Plugins, PlatformFailuresReachTheCaller) {
  t.platform().fail(fw::headless::Fault::Notification);
  EXPECT_FALSE(fw::show_notification(t.app(), "T", "B").ok());
  t.platform().fail(fw::headless::Fault::OpenExternal);
  EXPECT_FALSE(fw::open_external(t.app(), "https://example.test/").ok());
}

// Without the plugins registered, both services fail and nothing reaches the platform.
TEST(PluginsMissing, ServicesNeedTheirPlugin) {
  auto t = app_with_plugins(false);
  EXPECT_FALSE(fw::show_notification(t.app(), "T", "B").ok());
  EXPECT_FALSE(fw::open_external(t.app(), "https://example.test/").ok());
  EXPECT_TRUE(t.platform().notifications().empty());
  EXPECT_TRUE(t.platform().opened().empty());
}

}  // namespace
