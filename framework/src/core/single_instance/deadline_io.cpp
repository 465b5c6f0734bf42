/*
 * Gives blocking-style send and receive over non-blocking sockets. Each call retries partial
 * transfers and, when the socket would block, polls until it is ready, the absolute deadline
 * passes or the stop descriptor turns readable. Callers pass the same deadline to several calls,
 * which bounds a whole exchange and not just one step.
 */
#include "core/single_instance/deadline_io.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace fw::detail {

bool wait_ready(int fd, bool for_write, Clock::time_point deadline, int stop_fd) {
  for (;;) {
    // The remaining time is truncated to whole milliseconds, so with 0.7 ms left it is 0 and the
    // wait ends at once.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fds[2] = {{fd, static_cast<short>(for_write ? POLLOUT : POLLIN), 0}, {stop_fd, POLLIN, 0}};
    const int n = ::poll(fds, stop_fd >= 0 ? 2 : 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (stop_fd >= 0 && fds[1].revents != 0) return false;
    return fds[0].revents != 0;  // a hang-up or error shows on the next read or write
  }
}

bool write_all(int fd, std::span<const char> data, Clock::time_point deadline, int stop_fd) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE. A zero return
    // falls through to failure.
    const auto n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data = data.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd, true, deadline, stop_fd)) continue;
    return false;
  }
  return true;
}

bool read_exact(int fd, std::span<char> data, Clock::time_point deadline, int stop_fd) {
  while (!data.empty()) {
    // MSG_DONTWAIT keeps each receive from blocking even on a blocking descriptor, so only
    // wait_ready ever waits.
    const auto n = ::recv(fd, data.data(), data.size(), MSG_DONTWAIT);
    if (n > 0) {
      data = data.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return false;  // the peer closed early
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd, false, deadline, stop_fd)) continue;
    return false;
  }
  return true;
}

}  // namespace fw::detail
