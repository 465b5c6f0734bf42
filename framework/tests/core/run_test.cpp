// The run loop: setup, run events, exit codes and the end of the process.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <vector>

#include "core/app_core.hpp"
#include "core/sink.hpp"
#include "fw/plugins.hpp"
#include "fw/window.hpp"
#include "test_app.hpp"
#include "tracked.hpp"

namespace {

using Kind = fw::RunEvent::Kind;

// Run events arrive on the loop thread, so the list is guarded by the mutex, and snapshot hands
// the test a copy taken under the same lock.
struct Events {
  std::mutex mutex;
  std::vector<fw::RunEvent> list;
  fw::RunEventCallback callback() {
    return [this](const fw::AppRef&, const fw::RunEvent& e) {
      const std::lock_guard lock(mutex);
      list.push_back(e);
    };
  }
  std::vector<fw::RunEvent> snapshot() {
    const std::lock_guard lock(mutex);
    return list;
  }
};

// setup_on_loop is already true when start returns, which shows the setup hook ran during start
// and that a direct build_window works there. The events that follow are Ready and then one Reopen
// for each call, each carrying the flag it was given.
TEST(Run, SetupRunsOnTheLoopBeforeReadyAndReopenCarriesTheFlag) {
  Events events;
  bool setup_on_loop = false;
  auto builder = fw::new_app_builder();
  fw::set_setup_hook(builder, [&](const fw::AppRef& app) -> fw::Status {
    auto w = fw::build_window(app, fw_test::window_spec("main"));  // direct: we are on the loop
    setup_on_loop = w.ok();
    return {};
  });
  auto app = fw::build_app(std::move(builder), fw::AppContext{});
  ASSERT_TRUE(app.ok());
  fw::headless::Runner runner(std::move(*app));
  ASSERT_TRUE(runner.start(events.callback()).ok());
  EXPECT_TRUE(setup_on_loop);
  runner.platform().reopen(true);
  runner.platform().reopen(false);
  const auto seen = events.snapshot();
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[0].kind, Kind::Ready);
  EXPECT_EQ(seen[1].kind, Kind::Reopen);
  EXPECT_TRUE(seen[1].has_visible_windows);
  EXPECT_FALSE(seen[2].has_visible_windows);
}

// The first event is not checked here; the two network changes follow it in order, each carrying
// the state it was given.
TEST(Run, NetworkChangesReachTheRunCallbackWithTheNetworksState) {
  Events events;
  auto app = fw::build_app(fw::new_app_builder(), fw::AppContext{});
  ASSERT_TRUE(app.ok());
  fw::headless::Runner runner(std::move(*app));
  ASSERT_TRUE(runner.start(events.callback()).ok());
  runner.platform().network_changed(false);
  runner.platform().network_changed(true);
  const auto seen = events.snapshot();
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[1].kind, Kind::NetworkChanged);
  EXPECT_FALSE(seen[1].network_available);
  EXPECT_EQ(seen[2].kind, Kind::NetworkChanged);
  EXPECT_TRUE(seen[2].network_available);
}

// Starts a plain app, lets `ask` end its loop, and checks that the loop ended with `code`:
// ready, the request, then the exit.
void expect_loop_ends_with(int code, const std::function<void(fw::headless::Runner&)>& ask) {
  // Stopping the runner before reading exit_code makes sure the exit has been delivered. Exactly
  // three events are expected, and both ExitRequested and Exit must carry the same code.
  Events events;
  auto app = fw::build_app(fw::new_app_builder(), fw::AppContext{});
  ASSERT_TRUE(app.ok());
  fw::headless::Runner runner(std::move(*app));
  ASSERT_TRUE(runner.start(events.callback()).ok());
  ask(runner);
  runner.stop();
  EXPECT_EQ(runner.platform().exit_code(), code);
  const auto seen = events.snapshot();
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[1].kind, Kind::ExitRequested);
  EXPECT_EQ(seen[1].exit_code, code);
  EXPECT_EQ(seen[2].kind, Kind::Exit);
  EXPECT_EQ(seen[2].exit_code, code);
}

TEST(Run, ExitAppEndsTheLoopWithItsCode) {
  expect_loop_ends_with(3, [](fw::headless::Runner& runner) {
    std::promise<void> asked;
    // The app handle is captured by value for the task. Waiting on the promise keeps ask from
    // returning, and the helper from stopping the runner, before exit_app has been called.
    fw::spawn_task([&asked, app = runner.app()] {
      fw::exit_app(app, 3);
      asked.set_value();
    });
    asked.get_future().wait();
  });
}

// start returns the setup hook's own error, and no Ready event is delivered.
TEST(Run, AFailedSetupIsReportedToTheRunner) {
  Events events;
  auto builder = fw::new_app_builder();
  fw::set_setup_hook(builder, [](const fw::AppRef&) -> fw::Status { return fw::make_error("boom"); });
  auto app = fw::build_app(std::move(builder), fw::AppContext{});
  ASSERT_TRUE(app.ok());
  fw::headless::Runner runner(std::move(*app));
  const auto started = runner.start(events.callback());
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().message, "boom");
  runner.stop();
  for (const auto& e : events.snapshot()) EXPECT_NE(e.kind, Kind::Ready);
}

TEST(Run, AnExitRequestFromThePlatformIsNeverRefused) {
  expect_loop_ends_with(4, [](fw::headless::Runner& runner) {
    auto& core = runner.app().core();
    // post returns whether the backend accepted the work; the work then reports an exit request
    // with code 4 straight to the sink, and the helper checks that the loop ends with that code.
    ASSERT_TRUE(core.backend().post([&core] { core.sink->exit_requested(4); }));
  });
}

// Records that it was started, then fails, so the test can see which plugins ran.
class FailingPlugin final : public fw::Plugin {
 public:
  explicit FailingPlugin(std::vector<std::string>& started) : m_started(started) {}
  [[nodiscard]] std::string_view name() const override { return "failing"; }
  fw::Status start(const fw::AppRef&) override {
    m_started.emplace_back("failing");
    return fw::make_error("no socket");
  }

 private:
  std::vector<std::string>& m_started;
};

class RecordingPlugin final : public fw::Plugin {
 public:
  RecordingPlugin(std::vector<std::string>& started, std::string name)
      : m_started(started), m_name(std::move(name)) {}
  [[nodiscard]] std::string_view name() const override { return m_name; }
  fw::Status start(const fw::AppRef& app) override {
    m_app = app;  // a plugin holding its app must not keep it alive forever
    m_started.push_back(m_name);
    return {};
  }

 private:
  std::vector<std::string>& m_started;
  std::string m_name;
  fw::AppRef m_app;
};

// Plugins start in registration order; the failing second one ends the build with its own message,
// so "three" is never started.
TEST(Build, PluginsStartInOrderAndTheFirstFailureStopsTheBuild) {
  std::vector<std::string> started;
  auto builder = fw::new_app_builder();
  fw::register_plugin(builder, std::make_unique<RecordingPlugin>(started, "one"));
  fw::register_plugin(builder, std::make_unique<FailingPlugin>(started));
  fw::register_plugin(builder, std::make_unique<RecordingPlugin>(started, "three"));
  const auto app = fw::build_app(std::move(builder), fw::AppContext{});
  ASSERT_FALSE(app.ok());
  EXPECT_EQ(app.error().message, "no socket");
  EXPECT_EQ(started, (std::vector<std::string>{"one", "failing"}));
}

// run_app, unlike the runner, ends the process when setup fails, adding the prefix to the hook's
// message.
TEST(RunAppDeathTest, AFailedSetupAbortsWithItsMessage) {
  EXPECT_DEATH(
      {
        auto builder = fw::new_app_builder();
        fw::set_setup_hook(builder, [](const fw::AppRef&) -> fw::Status { return fw::make_error("no window"); });
        auto app = fw::build_app(std::move(builder), fw::AppContext{});
        fw::run_app(std::move(*app), {});
      },
      "error while running setup hook: no window");
}

// exit_app called inside setup makes the process exit with code 7; the empty pattern accepts any
// output.
TEST(RunAppDeathTest, TheProcessEndsWithTheExitCode) {
  EXPECT_EXIT(
      {
        auto builder = fw::new_app_builder();
        fw::set_setup_hook(builder, [](const fw::AppRef& app) -> fw::Status {
          fw::exit_app(app, 7);
          return {};
        });
        auto app = fw::build_app(std::move(builder), fw::AppContext{});
        fw::run_app(std::move(*app), {});
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace

namespace {

using fw_core_test::Tracked;

// Tracked is registered as app state with the freed flag. Copies of the app are held by a
// navigation hook, a title hook and a tray menu hook, and the test expects freed to be true once
// the block ends, so none of those copies may keep the app alive.
TEST(Teardown, HooksHoldingTheAppDoNotKeepItAlive) {
  bool freed = false;
  {
    fw_test::TestApp t([&freed](fw::AppBuilder& b) { fw::register_state<Tracked>(b, freed); });
    const auto app = t.app();
    auto w = fw::build_window(app, fw_test::window_spec("main"));
    auto builder = fw::new_view_builder("site", fw::ViewContent::built_in("i.html"));
    fw::set_navigation_hook(builder, [app](const fw::Url&) { return app.valid(); });
    fw::set_title_hook(builder, [app](const fw::View&, const std::string&) { (void)app; });
    ASSERT_TRUE(fw::add_child_view(*w, builder, {}, {}).ok());
    auto tray = fw::new_tray_builder("main");
    tray.menu_hook = [app](const fw::AppRef&, const fw::MenuEvent&) { (void)app; };
    ASSERT_TRUE(fw::build_tray(app, tray).ok());
  }
  EXPECT_TRUE(freed);
}

}  // namespace
