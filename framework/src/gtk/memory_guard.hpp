#pragma once
// Ends any web process of this app whose resident memory passes a ceiling. The engine's own
// kill threshold only logs the kill of a page on show and lets it grow on; ended here, the
// view reports its process gone and the app's recovery loads it again.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "fw/pinned.hpp"

namespace fw::gtk {

// The engine's web processes among this process's descendants.
std::vector<pid_t> own_web_processes();

class MemoryGuard : Pinned {
 public:
  MemoryGuard(std::size_t ceiling_bytes, std::chrono::milliseconds every);
  ~MemoryGuard();

 private:
  void watch();

  std::size_t m_ceiling;
  std::chrono::milliseconds m_every;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::thread m_thread;
};

}  // namespace fw::gtk
