// Delayed steps on the headless platform's clock, which only the test moves.
#include "fw/timer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "test_app.hpp"
#include "tracked.hpp"

namespace {

using std::chrono::milliseconds;

// The steps that ran, each on the loop's thread.
struct Ran {
  std::mutex mutex;
  std::vector<std::string> names;
  // The step captures this, so the Ran must outlive every timer that may still fire it.
  std::function<void()> step(std::string name) {
    return [this, name = std::move(name)] {
      const std::lock_guard lock(mutex);
      names.push_back(name);
    };
  }
  std::vector<std::string> snapshot() {
    const std::lock_guard lock(mutex);
    return names;
  }
};

TEST(Timers, StepsRunOnceWhenDueInOrderAndNotWhenCancelled) {
  fw_test::TestApp t;
  auto& p = t.platform();
  Ran ran;
  auto late = fw::run_after(t.app(), milliseconds(5000), ran.step("late"));
  auto early = fw::run_after(t.app(), milliseconds(2000), ran.step("early"));
  auto cancelled = fw::run_after(t.app(), milliseconds(1000), ran.step("cancelled"));
  std::optional<fw::Timer> dropped(fw::run_after(t.app(), milliseconds(1000), ran.step("dropped")));
  cancelled.cancel();
  dropped.reset();
  // Only the two live timers remain, listed as delays in due order: both cancelling a Timer and
  // destroying one take its step off the clock.
  EXPECT_EQ(p.timers(), (std::vector<milliseconds>{milliseconds(2000), milliseconds(5000)}));

  // After 1999 ms, early is still 1 ms short. The next 1 ms makes it due, and late then has 5000 -
  // 2000 = 3000 ms left.
  p.advance_clock(milliseconds(1999));
  EXPECT_TRUE(ran.snapshot().empty());
  p.advance_clock(milliseconds(1));
  EXPECT_EQ(ran.snapshot(), std::vector<std::string>{"early"});
  EXPECT_EQ(p.timers(), std::vector<milliseconds>{milliseconds(3000)});
  p.advance_clock(milliseconds(60000));
  EXPECT_EQ(ran.snapshot(), (std::vector<std::string>{"early", "late"}));
  early.cancel();  // after it ran: nothing happens
  p.advance_clock(milliseconds(60000));
  EXPECT_EQ(ran.snapshot().size(), 2U);
}

TEST(Timers, AStepMayScheduleTheNextWhichRunsWhenItFallsDue) {
  fw_test::TestApp t;
  Ran ran;
  std::vector<fw::Timer> chain;  // touched only by the steps, on the loop
  // Each step schedules the next one 1000 ms after it runs, so starting from 0 the steps fall due
  // at 1000, 2000 and 3000 ms; n ends the chain at three.
  std::function<void(int)> schedule = [&](int n) {
    chain.push_back(fw::run_after(t.app(), milliseconds(1000), [&, n] {
      ran.step("step" + std::to_string(n))();
      if (n < 3) schedule(n + 1);
    }));
  };
  // Starting the chain on the main thread means every push onto chain happens on the loop's
  // thread.
  ASSERT_TRUE(fw::run_on_main_thread(t.app(), [&] { schedule(1); }).ok());
  // 2500 ms covers the first two due times; step3 needs 500 ms more.
  t.platform().advance_clock(milliseconds(2500));
  EXPECT_EQ(ran.snapshot(), (std::vector<std::string>{"step1", "step2"}));
  t.platform().advance_clock(milliseconds(500));
  EXPECT_EQ(ran.snapshot(), (std::vector<std::string>{"step1", "step2", "step3"}));
  EXPECT_TRUE(t.platform().timers().empty());
}

using fw_core_test::Tracked;

TEST(Timers, APendingStepHoldingTheAppDoesNotKeepItAlive) {
  bool freed = false;
  fw::Timer pending;  // outlives the app, so the step is still due when the app goes
  {
    fw_test::TestApp t([&freed](fw::AppBuilder& b) { fw::register_state<Tracked>(b, freed); });
    const auto app = t.app();
    pending = fw::run_after(app, milliseconds(1000), [app] { (void)app; });
    t.platform().flush();
  }
  // Tracked sets freed in its destructor, so true here means the app's state went even though
  // pending still held a step that copied the app.
  EXPECT_TRUE(freed);
}

}  // namespace
