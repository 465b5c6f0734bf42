/*
 * Decides where a running copy listens. socket_location turns the app identifier into a file stem
 * and places the socket and lock files in the user's runtime folder. It falls back to a per-user
 * folder under /tmp when the runtime folder is missing, writable by others, or gives too long a
 * path. StartLock holds an exclusive flock on the lock file, and the remaining functions read peer
 * credentials and move bytes before a deadline.
 */
#include "core/single_instance/socket.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>

#include "core/paths/user_dirs.hpp"

namespace fw::detail {

namespace {

// Longer stems are cut to 47 kept characters, a dash and 16 hex digits, which makes 64 in all.
constexpr std::size_t kMaxStem = 64;
constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

std::string hex64(std::uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Digits are filled from the right, so 0x1f gives "000000000000001f".
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 0xfU];
  return out;
}

// A 64-bit FNV-1a hash of the whole identifier, so long identifiers that share their first 47
// characters usually still get different stems.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

bool fits(const std::filesystem::path& socket) { return socket.native().size() <= kMaxSocketPath; }

// A folder we own, that nobody else can write into, reached without following a symlink.
bool is_private_folder(const std::filesystem::path& dir) {
  // O_NOFOLLOW makes open fail when the folder itself is a symlink, and fstat on the open
  // descriptor checks the very folder that was opened.
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return true;
}

std::optional<std::filesystem::path> runtime_folder() {
  auto path = runtime_dir();
  if (!path) return std::nullopt;
  // The runtime folder itself may be reached through a link (some systems do); its owner counts.
  struct stat st {};
  if (::stat(path->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::nullopt;
  }
  return path;
}

Result<std::filesystem::path> tmp_folder(const std::string& stem) {
  // The uid in the folder name keeps users apart in the shared /tmp, for example "/tmp/app-1000".
  const auto dir = std::filesystem::path("/tmp") / (stem + "-" + std::to_string(::geteuid()));
  // EEXIST is accepted here, and a folder that already exists must then pass is_private_folder.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return make_error("cannot create " + dir.string() + ": " + std::strerror(errno));
  }
  if (!is_private_folder(dir)) {
    return make_error(dir.string() + " is not a private folder of this user");
  }
  return dir;
}

std::optional<uid_t> peer_uid(int fd) {
  ucred cred{};
  socklen_t size = sizeof(cred);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof(cred)) return std::nullopt;
  return cred.uid;
}

// Waits for `fd` to become readable (or writable); false on deadline, stop or error.
bool wait_ready(int fd, bool for_write, Clock::time_point deadline, int stop_fd) {
  for (;;) {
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

}  // namespace

std::string identifier_file_stem(std::string_view identifier) {
  std::string stem;
  for (const char c : identifier) {
    // Every character other than a letter, digit, '.', '_' or '-' becomes '_', so "a/b c" gives
    // "a_b_c".
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
    stem.push_back(keep ? c : '_');
  }
  // An empty stem becomes "_" and ".x" becomes "_.x", so the files are neither nameless nor
  // hidden.
  if (stem.empty() || stem.front() == '.') stem.insert(0, "_");
  // The hash is taken of the original identifier, not the cleaned stem, so shortened identifiers
  // that clean to the same text can still differ.
  if (stem.size() > kMaxStem) stem = stem.substr(0, kMaxStem - 17) + "-" + hex64(fnv1a(identifier));
  return stem;
}

Result<SocketLocation> socket_location(std::string_view identifier) {
  const auto stem = identifier_file_stem(identifier);
  const auto in = [&stem](const std::filesystem::path& dir) {
    return SocketLocation{dir / (stem + ".sock"), dir / (stem + ".lock")};
  };
  if (const auto runtime = runtime_folder()) {
    // The runtime folder is used only when the socket path fits; otherwise the /tmp folder is
    // tried.
    if (auto location = in(*runtime); fits(location.socket)) return location;
  }
  auto dir = tmp_folder(stem);
  if (!dir) return dir.error();
  auto location = in(*dir);
  // The stem appears twice in the /tmp path, so even that path can exceed the limit.
  if (!fits(location.socket)) return make_error("socket path too long: " + location.socket.string());
  return location;
}

sockaddr_un socket_address(const std::filesystem::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  return addr;
}

StartLock::StartLock(const std::filesystem::path& path, Clock::time_point deadline) {
  // O_NOFOLLOW refuses a lock path that is a symlink. If the open fails, the lock stays unheld and
  // the caller goes on without it.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return;
  for (;;) {
    // Tries without blocking and retries every 10 ms, so the wait cannot run much past the
    // deadline.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      m_fd = std::move(fd);
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    if (Clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool peer_is_same_user(int fd) {
  const auto uid = peer_uid(fd);
  return uid && *uid == ::geteuid();
}

bool write_all(int fd, std::span<const char> data, Clock::time_point deadline, int stop_fd) {
  while (!data.empty()) {
    // MSG_DONTWAIT keeps each send from blocking even on a blocking descriptor, so only wait_ready
    // ever waits.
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
