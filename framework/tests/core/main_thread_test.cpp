// UI operations from worker threads: queries wait for the main thread, the rest are posted.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "fw/tray.hpp"
#include "fw/window.hpp"
#include "test_app.hpp"

namespace {

// Runs fn on a task started by fw::spawn_task and blocks until its result arrives, so the UI call
// is made from a worker rather than the test thread. The lambda captures result by reference, and
// this frame outlives that reference only because future.get() does not return until set_value has
// run.
template <class F>
auto on_worker(F fn) {
  std::promise<decltype(fn())> result;
  auto future = result.get_future();
  fw::spawn_task([&] { result.set_value(fn()); });
  return future.get();
}

// Each creation and query made from a worker gets its real answer back; for example, the window
// asked for at 400 by 300 reads back as 400 by 300.
TEST(MainThread, WorkersGetAnswersToQueriesAndCreations) {
  fw_test::TestApp t;
  const auto& app = t.app();
  auto window = on_worker([&] { return fw::build_window(app, fw_test::window_spec("main", 400, 300)); });
  ASSERT_TRUE(window.ok()) << window.error().message;
  auto view = on_worker([&] {
    return fw::add_child_view(*window, fw::new_view_builder("v", fw::ViewContent::built_in("a.html")),
                              {0, 0}, {10, 10});
  });
  ASSERT_TRUE(view.ok());
  const auto size = on_worker([&] { return fw::read_window_size(*window); });
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(*size, (fw::PhysicalSize{400, 300}));
  EXPECT_TRUE(on_worker([&] { return fw::find_window(app, "main"); }).has_value());
  EXPECT_TRUE(on_worker([&] { return fw::find_view(app, "v"); }).has_value());
  EXPECT_EQ(on_worker([&] { return fw::list_windows(app); }).size(), 1U);
  auto item = on_worker([&] { return fw::new_menu_item(app, "open", "Open", true); });
  ASSERT_TRUE(item.ok());
  EXPECT_EQ(item->id, "open");
}

// Fifty scripts, fifty bounds changes and a hide, show, hide sequence are posted from one worker,
// and the test checks they are applied in exactly that order.
TEST(MainThread, PostedOperationsApplyInOrder) {
  fw_test::TestApp t;
  auto window = fw::build_window(t.app(), fw_test::window_spec("main", 400, 300));
  ASSERT_TRUE(window.ok());
  auto view = fw::add_child_view(*window, fw::new_view_builder("v", fw::ViewContent::built_in("a.html")),
                                 {0, 0}, {10, 10});
  ASSERT_TRUE(view.ok());
  on_worker([&] {
    for (int i = 0; i < 50; ++i) {
      EXPECT_TRUE(fw::run_script(*view, std::to_string(i)).ok());
      EXPECT_TRUE(fw::set_view_bounds(*view, {static_cast<double>(i), 0, 5, 5}).ok());
    }
    EXPECT_TRUE(fw::hide_window(*window).ok());
    EXPECT_TRUE(fw::show_window(*window).ok());
    EXPECT_TRUE(fw::hide_window(*window).ok());
    return 0;
  });
  // Posted operations may not be applied yet, so the headless platform is flushed before its state
  // is read.
  t.platform().flush();
  const auto state = t.platform().view("v");
  ASSERT_TRUE(state.has_value());
  ASSERT_EQ(state->scripts.size(), 50U);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(state->scripts[static_cast<std::size_t>(i)], std::to_string(i));
  // The bounds set on the last pass, i = 49, are the ones left in place.
  EXPECT_EQ(state->bounds.x, 49);
  // Hide, show, hide ends hidden only if the three are applied in order.
  EXPECT_FALSE(t.platform().window("main")->visible);
}

TEST(MainThread, StepsRunWholeAndInOrder) {
  fw_test::TestApp t;
  const auto& app = t.app();
  auto window = fw::build_window(app, fw_test::window_spec("main", 400, 300));
  ASSERT_TRUE(window.ok());
  auto view = fw::add_child_view(*window, fw::new_view_builder("v", fw::ViewContent::built_in("a.html")),
                                 {0, 0}, {10, 10});
  ASSERT_TRUE(view.ok());
  // Two workers each run 200 steps of two scripts, so 4 * 200 = 800 scripts are expected.
  constexpr int steps = 200;
  // Two workers' steps each post two scripts; posted one by one, the pairs would interleave.
  const auto worker = [&](const std::string& name) {
    for (int i = 0; i < steps; ++i) {
      const auto ran = fw::run_on_main_thread(app, [&] {
        (void)fw::run_script(*view, name + " begins");
        (void)fw::run_script(*view, name + " ends");
      });
      EXPECT_TRUE(ran.ok());
    }
  };
  std::thread one(worker, "one");
  std::thread two(worker, "two");
  one.join();
  two.join();
  const auto scripts = t.platform().view("v")->scripts;
  ASSERT_EQ(scripts.size(), 4U * steps);
  // Steps through the list in pairs: each even entry is some worker's "begins", and the entry
  // after it must be the same worker's "ends".
  for (std::size_t i = 0; i < scripts.size(); i += 2) {
    const auto name = scripts[i].substr(0, scripts[i].find(' '));
    EXPECT_EQ(scripts[i], name + " begins");
    EXPECT_EQ(scripts[i + 1], name + " ends") << "at " << i;
  }

  // A step that starts another from the main thread runs it at once instead of waiting for it.
  std::vector<int> order;
  // A nested run_on_main_thread call runs synchronously on the main thread, so the order comes out
  // 1, 2, 3 rather than 1, 3, 2.
  ASSERT_TRUE(fw::run_on_main_thread(app, [&] {
                order.push_back(1);
                EXPECT_TRUE(fw::run_on_main_thread(app, [&] { order.push_back(2); }).ok());
                order.push_back(3);
              }).ok());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// build_app alone does not start the loop, so creations, queries, posted operations and
// main-thread steps all fail instead of blocking.
TEST(MainThread, WithoutARunningLoopOperationsFailInsteadOfWaiting) {
  auto built = fw::build_app(fw::new_app_builder(), fw::AppContext{});
  ASSERT_TRUE(built.ok());
  const auto& app = built->handle();
  EXPECT_FALSE(fw::build_window(app, fw_test::window_spec("main", 400, 300)).ok());
  EXPECT_FALSE(fw::find_window(app, "main").has_value());
  EXPECT_FALSE(fw::new_separator(app).ok());
  // A handle built directly from the app is refused as well.
  EXPECT_FALSE(fw::show_window(fw::Window(app, "main", 1)).ok());
  bool ran = false;
  // The step must not run at all when it is refused.
  EXPECT_FALSE(fw::run_on_main_thread(app, [&] { ran = true; }).ok());
  EXPECT_FALSE(ran);

  // The runner takes ownership of the built app. After start and stop, the loop is gone again, so
  // later work is refused just as it was before the start.
  fw::headless::Runner runner(std::move(*built));
  ASSERT_TRUE(runner.start().ok());
  runner.stop();
  EXPECT_FALSE(fw::build_window(runner.app(), fw_test::window_spec("late", 1, 1)).ok());
}

}  // namespace
