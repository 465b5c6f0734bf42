// A link view opened again from the tray menu while the window is hidden, on the real engine:
// the window comes back, in front of the others, with that link's view on show.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "app/app_state.hpp"
#include "app/recovery.hpp"
#include "app/state.hpp"
#include "fw/window.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"
#include "shell/tray_events.hpp"

namespace quorvane {
namespace {

using fw_gtk_test::wait_until;

bool shown_in_front(GtkWindow* window) {
  return gtk_widget_get_visible(GTK_WIDGET(window)) != 0 && gtk_window_is_active(window) != 0;
}

TEST(TrayReopen, ALinkViewOpenedAgainShowsAndRaisesTheHiddenWindow) {
  fw_gtk_test::HttpServer server;
  server.page("/page", "<!doctype html><title>pautan</title>");
  fw_gtk_test::AppOptions options;
  options.configure = [](fw::AppBuilder& builder) { register_app_state(builder); };
  fw_gtk_test::GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    const auto main = fw_gtk_test::make_window(
        ref, kMainWindow, 600, 400, {{fw_gtk_test::blank_view(kSiteView), {0, 0, 600, 400}}});
    {
      auto& links = fw::state_of<Links>(ref);
      const std::lock_guard lock(links.mutex);
      links.links = {{42, "Pautan", server.url("/page"), "#112233", "P", "app", false}};
    }
    auto* native = fw_gtk_test::native_window(ref, kMainWindow);
    tray_menu_event_handler(ref, {"bm:42"});
    ASSERT_TRUE(wait_until([&] { return fw::find_view(ref, "bm-42").has_value(); }));
    ASSERT_TRUE(wait_until([&] { return shown_in_front(native); }));

    // Hidden, with another window in front that has the focus.
    ASSERT_TRUE(fw::hide_window(main).ok());
    const auto other = fw_gtk_test::make_window(ref, "other", 300, 300, {});
    auto* other_native = fw_gtk_test::native_window(ref, "other");
    ASSERT_TRUE(fw::focus_window(other).ok());
    ASSERT_TRUE(wait_until([&] { return shown_in_front(other_native); }));
    ASSERT_FALSE(gtk_widget_get_visible(GTK_WIDGET(native)));

    tray_menu_event_handler(ref, {"bm:42"});
    EXPECT_TRUE(wait_until([&] { return shown_in_front(native); }, 10000));
    EXPECT_FALSE(gtk_window_is_active(other_native));
    EXPECT_TRUE(gtk_widget_get_visible(fw_gtk_test::view_widget(ref, "bm-42")));
    auto& active = fw::state_of<Active>(ref);
    const std::lock_guard lock(active.mutex);
    EXPECT_EQ(active.label, "bm-42");
  });
}

}  // namespace
}  // namespace quorvane
