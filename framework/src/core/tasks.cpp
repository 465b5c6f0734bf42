// The process-wide task runtime: a fixed pool of workers, started on first use.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "fw/app.hpp"

namespace fw {
namespace {

class TaskPool {
 public:
  explicit TaskPool(unsigned workers) {
    m_threads.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) m_threads.emplace_back([this] { work(); });
  }

  void push(std::function<void()> task) {
    {
      const std::lock_guard lock(m_mutex);
      m_tasks.push_back(std::move(task));
    }
    m_ready.notify_one();
  }

 private:
  [[noreturn]] void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_tasks.empty(); });
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
      }
      task();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_tasks;
  std::vector<std::thread> m_threads;
};

TaskPool& pool() {
  // Never destroyed: workers may still be running tasks while the process exits, and joining
  // them from a static destructor could wait forever on a task that waits for the main loop.
  static auto* const instance =
      new TaskPool(std::max(2U, std::thread::hardware_concurrency()));  // NOLINT(cppcoreguidelines-owning-memory)
  return *instance;
}

}  // namespace

void spawn_task(std::function<void()> task) { pool().push(std::move(task)); }

}  // namespace fw
