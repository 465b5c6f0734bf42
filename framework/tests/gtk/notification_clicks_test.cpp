// A click on a notification, through the desktop services of the real backend: it comes back
// to the app as a run event, and the window the app then shows takes the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_notification_server.hpp"
#include "fw/plugins.hpp"
#include "fw/window.hpp"
#include "gtk_fixture.hpp"

namespace fw_gtk_test {
namespace {

TEST(GtkNotificationClicks, AClickOnAClickableNotificationShowsTheWindow) {
  FakeNotificationServer desktop(true);
  ASSERT_TRUE(desktop.owned);
  std::vector<std::string> clicks;
  fw::AppRef running;
  AppOptions options;
  options.configure = [](fw::AppBuilder& builder) {
    fw::register_plugin(builder, fw::notification_plugin());
  };
  options.run_events = [&](const fw::RunEvent& event) {
    if (event.kind != fw::RunEvent::Kind::NotificationClicked) return;
    clicks.push_back(event.notification_click);
    if (const auto window = fw::find_window(running, "main")) (void)fw::show_window(*window);
  };
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    running = ref;
    const auto window = make_window(ref, "main", 400, 300, {});
    ASSERT_TRUE(fw::hide_window(window).ok());
    ASSERT_TRUE(fw::show_notification(ref, "Peringatan", "Hantar", "notifications").ok());
    ASSERT_TRUE(fw::show_notification(ref, "Biasa", "").ok());
    ASSERT_TRUE(wait_until([&] { return desktop.actions.size() == 2; }));
    EXPECT_EQ(desktop.actions[0], "['default', 'Buka']");
    EXPECT_EQ(desktop.actions[1], "[]");

    desktop.click(2, "token-2");  // offers no click: nothing comes back
    desktop.click(1, "token-1");
    ASSERT_TRUE(wait_until([&] { return !clicks.empty(); }));
    EXPECT_EQ(clicks, std::vector<std::string>{"notifications"});
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(native_window(ref, "main"))));
    running = {};
  });
}

}  // namespace
}  // namespace fw_gtk_test
