// Whole steps on the GTK main thread, started from worker threads at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fw/window.hpp"
#include "gtk_fixture.hpp"

namespace fw_gtk_test {
namespace {

TEST(GtkMainThreadSteps, OverlappingSwitchesEachApplyWhole) {
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300,
                {{blank_view("one"), {0, 0, 400, 300}}, {blank_view("two"), {0, 0, 400, 300}}});
    auto* one = view_widget(ref, "one");
    auto* two = view_widget(ref, "two");
    constexpr int kSteps = 100;
    std::atomic<int> finished{0};
    std::atomic<int> torn{0};
    std::string last_shown;  // main thread only
    // Each step shows one view and hides the other, as switching the content view does.
    const auto switcher = [&](const std::string& show, const std::string& hide) {
      for (int i = 0; i < kSteps; ++i) {
        const auto ran = fw::run_on_main_thread(ref, [&] {
          if (g_main_context_is_owner(g_main_context_default()) == FALSE) ++torn;
          (void)fw::show_child_view(*fw::find_view(ref, show));
          (void)fw::hide_child_view(*fw::find_view(ref, hide));
          // Applied at once, with nothing of the other worker's step in between.
          auto* shown = view_widget(ref, show);
          auto* hidden = view_widget(ref, hide);
          if (gtk_widget_get_visible(shown) == FALSE || gtk_widget_get_visible(hidden) != FALSE) {
            ++torn;
          }
          last_shown = show;
        });
        EXPECT_TRUE(ran.ok());
      }
      ++finished;
    };
    std::thread first(switcher, "one", "two");
    std::thread second(switcher, "two", "one");
    EXPECT_TRUE(wait_until([&] { return finished.load() == 2; }));
    // The workers wait on the loop, so it must keep turning until they are done.
    while (!wait_until([&] { return finished.load() == 2; })) {
    }
    first.join();
    second.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(gtk_widget_get_visible(one) != FALSE, last_shown == "one");
    EXPECT_EQ(gtk_widget_get_visible(two) != FALSE, last_shown == "two");
  });
}

}  // namespace
}  // namespace fw_gtk_test
