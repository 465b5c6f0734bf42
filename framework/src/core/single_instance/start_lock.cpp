/*
 * Takes an exclusive flock on the lock file, polling every 10 ms until the deadline; if the open
 * fails, time runs out or any error other than EWOULDBLOCK or EINTR occurs, the lock is not held.
 */
#include "core/single_instance/start_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <thread>

namespace fw::detail {

StartLock::StartLock(const std::filesystem::path& path, Clock::time_point deadline) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return;
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      m_fd = std::move(fd);
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    if (Clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace fw::detail
