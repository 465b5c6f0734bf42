/*
 * Checks spawn_task from two sides: every task runs on a thread other than the caller's, and the
 * pool runs at least two tasks at the same time. Both tests block the test thread on a condition
 * variable until the tasks report in, so a failure shows as a hang rather than as a failed
 * assertion.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "fw/app.hpp"

namespace {

TEST(SpawnTask, RunsEveryTaskOffTheCallingThread) {
  constexpr int count = 64;
  std::mutex mutex;
  std::condition_variable done;
  std::set<std::thread::id> threads;
  int finished = 0;
  for (int i = 0; i < count; ++i) {
    fw::spawn_task([&] {
      const std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
      ++finished;
      done.notify_one();
    });
  }
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return finished == count; });
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0U);
}

TEST(SpawnTask, TasksRunSideBySide) {
  // Two tasks that each wait for the other finish only if the pool runs them at once.
  struct Meeting {
    std::atomic<int> arrived{0};
    std::mutex mutex;
    std::condition_variable cv;
    int left = 0;
  };
  // Shared ownership keeps the meeting alive for tasks that may still hold its mutex after the
  // waiting thread has woken and the test has returned.
  auto meeting = std::make_shared<Meeting>();
  for (int i = 0; i < 2; ++i) {
    fw::spawn_task([meeting] {
      meeting->arrived.fetch_add(1);
      while (meeting->arrived.load() < 2) std::this_thread::yield();
      const std::lock_guard lock(meeting->mutex);
      ++meeting->left;
      meeting->cv.notify_one();
    });
  }
  std::unique_lock lock(meeting->mutex);
  meeting->cv.wait(lock, [&] { return meeting->left == 2; });
  EXPECT_EQ(meeting->arrived.load(), 2);
}

}  // namespace
