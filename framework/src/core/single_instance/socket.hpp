#pragma once
// The plumbing of the single-instance socket: where it lives, the lock that serialises
// start-ups, who is at the other end, and reads and writes that give up at a deadline.
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/unique_fd.hpp"
#include "fw/result.hpp"

namespace fw::detail {

using Clock = std::chrono::steady_clock;

// ---- where ----

// Where the running copy listens: a per-user folder only we can enter, keyed by the identifier.
struct SocketLocation {
  std::filesystem::path socket;  // the Unix-domain socket
  std::filesystem::path lock;    // serialises start-ups that race each other
};

// A file name made of the identifier: [A-Za-z0-9._-] kept, anything else "_", long names
// shortened with a hash so the socket path fits sockaddr_un.
std::string identifier_file_stem(std::string_view identifier);

// $XDG_RUNTIME_DIR when it is a folder of ours, else /tmp/<stem>-<uid>, made 0700 and
// checked to be ours and not a symlink.
Result<SocketLocation> socket_location(std::string_view identifier);

// The address of the socket at `path` (the caller has checked that it fits).
sockaddr_un socket_address(const std::filesystem::path& path);

// ---- start-up lock ----

// Serialises the connect-or-listen step of copies started at the same moment, so only one of
// them ends up listening. Best effort: waits a bounded time, then goes on without the lock.
class StartLock {
 public:
  StartLock(const std::filesystem::path& path, Clock::time_point deadline);
  [[nodiscard]] bool held() const { return m_fd.valid(); }

 private:
  UniqueFd m_fd;  // closing it releases the lock
};

// ---- the peer ----

// Only a process of our own user may hand us arguments, or receive ours.
bool peer_is_same_user(int fd);

// ---- I/O with a deadline ----
// On a non-blocking socket; each gives up at the deadline or when `stop_fd` (if given) becomes
// readable, so no peer can hold us longer than we allow.

bool write_all(int fd, std::span<const char> data, Clock::time_point deadline, int stop_fd = -1);
bool read_exact(int fd, std::span<char> data, Clock::time_point deadline, int stop_fd = -1);

}  // namespace fw::detail
