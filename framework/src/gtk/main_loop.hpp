#pragma once
// The main loop: GLib's default context, driven on the thread that runs it. Posted tasks run in
// order on that thread; once the loop is stopped, posting fails and queued tasks are dropped.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <glib.h>

#include "fw/pinned.hpp"

namespace fw::gtk {

class MainLoop : Pinned {
 public:
  MainLoop();
  ~MainLoop();

  [[nodiscard]] bool is_main_thread() const;
  void claim_current_thread();
  bool post(std::function<void()> task);
  int run(std::function<void()> on_ready);
  void quit(int code);

 private:
  struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    bool stopped = false;
    bool scheduled = false;
  };
  static void drain(Queue& queue);
  static void schedule(const std::shared_ptr<Queue>& queue);

  std::shared_ptr<Queue> m_queue = std::make_shared<Queue>();
  std::atomic<std::thread::id> m_main_thread;
  GMainLoop* m_loop = nullptr;
  int m_code = 0;
};

}  // namespace fw::gtk
