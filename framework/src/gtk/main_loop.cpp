/*
 * Runs tasks posted from any thread on the thread that calls run, through GLib's default main
 * context. Tasks gather in a shared Queue under its mutex. The post that finds no drain scheduled
 * posts one, and that drain swaps out the whole batch and runs it in order. quit marks the queue
 * stopped, drops what is queued and ends the loop; after that, post fails and a running drain
 * stops before its next task.
 */
#include "gtk/main_loop.hpp"

#include <utility>

#include "glib/handles.hpp"

namespace fw::gtk {

// The constructing thread counts as main until run or claim_current_thread moves it.
MainLoop::MainLoop() : m_main_thread(std::this_thread::get_id()) {}

// Stopping the queue here means a drain still posted to the context runs nothing. m_loop is
// non-null here only if run never returned.
MainLoop::~MainLoop() {
  quit(m_code);
  if (m_loop != nullptr) g_main_loop_unref(m_loop);
}

bool MainLoop::is_main_thread() const { return std::this_thread::get_id() == m_main_thread.load(); }

void MainLoop::claim_current_thread() { m_main_thread.store(std::this_thread::get_id()); }

void MainLoop::schedule(const std::shared_ptr<Queue>& queue) {
  // The posted drain keeps the queue alive, not the loop: a backend may go first.
  post_to_main_context([queue] { drain(*queue); });
}

void MainLoop::drain(Queue& queue) {
  std::deque<std::function<void()>> batch;
  {
    const std::lock_guard lock(queue.mutex);
    // Running the batch outside the lock lets tasks post more; those go into a fresh batch with
    // its own drain.
    batch.swap(queue.tasks);
    queue.scheduled = false;
  }
  for (auto& task : batch) {
    {
      const std::lock_guard lock(queue.mutex);
      // Checked before each task, because a task may itself call quit; the rest of the batch is
      // then dropped unrun.
      if (queue.stopped) break;
    }
    task();
  }
}

bool MainLoop::post(std::function<void()> task) {
  bool must_schedule = false;
  {
    const std::lock_guard lock(m_queue->mutex);
    if (m_queue->stopped) return false;
    m_queue->tasks.push_back(std::move(task));
    // Only the post that turns scheduled from false to true posts a drain; later posts join the
    // batch that drain will take.
    must_schedule = !std::exchange(m_queue->scheduled, true);
  }
  if (must_schedule) schedule(m_queue);
  return true;
}

int MainLoop::run(std::function<void()> on_ready) {
  claim_current_thread();
  {
    const std::lock_guard lock(m_queue->mutex);
    if (m_queue->stopped) return m_code;
    // on_ready goes in front of any task posted before run, so it runs first.
    m_queue->tasks.push_front(std::move(on_ready));
    m_queue->scheduled = true;  // an extra drain of an empty queue does no harm
  }
  schedule(m_queue);
  m_loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(m_loop);
  // Cleared before the unref, so a later quit or the destructor never touches the freed loop.
  g_main_loop_unref(std::exchange(m_loop, nullptr));
  return m_code;
}

void MainLoop::quit(int code) {
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(m_queue->mutex);
    if (m_queue->stopped) return;
    m_queue->stopped = true;
    dropped.swap(m_queue->tasks);
  }
  m_code = code;
  dropped.clear();  // breaks the promises of callers waiting on these tasks
  if (m_loop != nullptr) g_main_loop_quit(m_loop);
}

}  // namespace fw::gtk
