#pragma once
// A minimal event loop: a task queue drained by whichever thread calls run().
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace fw::headless {

class EventLoop {
 public:
  [[nodiscard]] bool is_loop_thread() const;
  // False unless the loop is running; a task still queued when the loop ends is dropped.
  bool post(std::function<void()> task);
  int run(const std::function<void()>& on_ready);
  void quit(int code);  // loop thread only

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  bool m_running = false;
  bool m_quit = false;
  int m_code = 0;
  std::atomic<std::thread::id> m_thread{};
};

}  // namespace fw::headless
