/*
 * Tests the app's lifecycle handlers. A reopen shows and focuses the main window, and a second
 * launch raises it from a worker thread even when that launch asks for --hidden. Other run events
 * leave a hidden window hidden, and managed state starts empty with the site view active. Death
 * tests check the abort messages for state read before it is managed and for a failed start. The
 * context builder is also run on its own thread.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/state.hpp"
#include "app_fixture.hpp"
#include "fw/plugins.hpp"
#include "shell/lifecycle.hpp"

namespace quorvane {
namespace {

using testing::AppTest;

TEST_F(AppTest, ReopenBringsTheHiddenWindowBack) {
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  platform().reopen(false);
  const auto window = main_window();
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
}

TEST_F(AppTest, ReopenWhileVisibleOnlyFocuses) {
  ASSERT_TRUE(start().ok());
  platform().reopen(true);
  const auto window = main_window();
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
  EXPECT_EQ(window.views.size(), 2U);
}

TEST_F(AppTest, SecondStartRaisesTheWindowAndIgnoresHidden) {
  ASSERT_TRUE(start().ok());
  platform().minimize(kMainWindow);
  ASSERT_TRUE(main_window().minimized);
  // The add-on calls back on a worker thread, as it does for a real second copy.
  std::async(std::launch::async, [this] {
    second_instance_callback(app(), {"quorvane", "--hidden"}, "/tmp");
  }).get();
  // get() has waited for the callback to return, so its effects are already on the window; the
  // second copy's --hidden is not applied.
  const auto window = main_window();
  EXPECT_FALSE(window.minimized);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
}

TEST_F(AppTest, OtherRunEventsAreIgnored) {
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  for (const auto kind : {fw::RunEvent::Kind::ExitRequested, fw::RunEvent::Kind::Tick,
                          fw::RunEvent::Kind::Opened}) {
    // Each event carries false and 0, and none of these three kinds may show a window that started
    // hidden.
    run_event_handler(app(), fw::RunEvent{kind, false, 0});
  }
  EXPECT_FALSE(main_window().visible);
}

TEST_F(AppTest, ManagedStateStartsEmptyAndOnTheSite) {
  ASSERT_TRUE(start().ok());
  auto& links = fw::state_of<Links>(app());
  {
    const std::lock_guard lock(links.mutex);
    EXPECT_TRUE(links.links.empty());
  }
  EXPECT_EQ(active_label(), "quorva");
}

using LifecycleDeathTest = AppTest;

TEST_F(LifecycleDeathTest, StateLookedUpBeforeRegistrationAborts) {
  // GoogleTest's threadsafe style re-runs the test binary for each death check, which suits an app
  // that has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A bare fw::new_app_builder rather than make_app_builder, so neither Links nor Active is
  // managed when state_of is called.
  auto builder = fw::new_app_builder();
  fw::set_setup_hook(builder, [](const fw::AppRef&) { return fw::Status{}; });
  ASSERT_TRUE(start_with(std::move(builder)).ok());
  EXPECT_DEATH((void)fw::state_of<Links>(app()), "state\\(\\) called before manage\\(\\) for quorvane::Links");
  EXPECT_DEATH((void)fw::state_of<Active>(app()), "state\\(\\) called before manage\\(\\) for quorvane::Active");
}

TEST(StartFailureDeathTest, WritesTheStartFailureAndAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(fail_start(fw::Error{"no display"}), "Quorvane failed to start: no display");
}

TEST(ContextThread, BuildsTheContextOffTheCallingThread) {
  // Equality with a second call to embedded_asset_table requires the context to hold that same
  // table.
  const auto context = build_context_on_own_thread(embedded_asset_table());
  EXPECT_EQ(context.app_config.product_name, "Quorvane");
  EXPECT_EQ(context.embedded_assets, embedded_asset_table());
}

}  // namespace
}  // namespace quorvane
