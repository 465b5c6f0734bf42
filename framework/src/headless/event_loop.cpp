/*
 * Runs posted tasks one at a time on the thread inside run(). post queues under the mutex and
 * wakes that thread; quit sets a flag the wait checks before taking another task; on leaving, the
 * queue is emptied and the code from the last quit is returned.
 */
#include "headless/event_loop.hpp"

namespace fw::headless {

bool EventLoop::is_loop_thread() const {
  return m_thread.load() == std::this_thread::get_id();
}

bool EventLoop::post(std::function<void()> task) {
  {
    const std::lock_guard lock(m_mutex);
    if (!m_running) return false;
    m_tasks.push_back(std::move(task));
  }
  m_wake.notify_one();
  return true;
}

int EventLoop::run(const std::function<void()>& on_ready) {
  {
    const std::lock_guard lock(m_mutex);
    m_running = true;
    // Cleared so a quit from an earlier run doesn't end this one at once; a quit made before run
    // starts is therefore lost.
    m_quit = false;
  }
  m_thread.store(std::this_thread::get_id());
  if (on_ready) on_ready();
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(m_mutex);
      // A quit wins over queued work: tasks still waiting are dropped below, not run.
      m_wake.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
      if (m_quit) break;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    task();
  }
  std::deque<std::function<void()>> dropped;
  int code = 0;
  {
    const std::lock_guard lock(m_mutex);
    m_running = false;
    dropped.swap(m_tasks);
    code = m_code;
  }
  m_thread.store(std::thread::id{});
  dropped.clear();  // outside the lock: a dropped task may wake a waiting caller
  return code;
}

void EventLoop::quit(int code) {
  {
    const std::lock_guard lock(m_mutex);
    m_quit = true;
    m_code = code;
  }
  m_wake.notify_one();
}

}  // namespace fw::headless
