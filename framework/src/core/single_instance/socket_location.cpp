/*
 * Chooses where the single-instance socket and its start-up lock live. identifier_file_stem turns
 * the identifier into a bounded file stem made only of safe characters. socket_location first
 * tries $XDG_RUNTIME_DIR, then falls back to a per-user folder under /tmp that it creates and
 * checks. Both folder checks require the effective user as owner and no group or other write bit.
 * The socket path is checked to fit sockaddr_un before it is returned.
 */
#include "core/single_instance/socket_location.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/single_instance/unique_fd.hpp"

namespace fw::detail {
namespace {

constexpr std::size_t kMaxStem = 64;
// One byte of sun_path is kept for the terminating NUL, so a path exactly as long as sun_path is
// rejected.
constexpr std::size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

std::string hex64(std::uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the last digit backwards, four bits at a time, so 0x1f gives fifteen zeros followed
  // by "1f"; the result is always 16 lower-case digits.
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 0xfU];
  return out;
}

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
  const UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return true;
}

std::optional<std::filesystem::path> runtime_folder() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir == nullptr || *dir != '/') return std::nullopt;
  const std::filesystem::path path(dir);
  // The runtime folder itself may be reached through a link (some systems do); its owner counts.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::nullopt;
  }
  return path;
}

Result<std::filesystem::path> tmp_folder(const std::string& stem) {
  const auto dir = std::filesystem::path("/tmp") / (stem + "-" + std::to_string(::geteuid()));
  // An existing folder is accepted here; is_private_folder below decides whether it may be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return make_error("cannot create " + dir.string() + ": " + std::strerror(errno));
  }
  if (!is_private_folder(dir)) {
    return make_error(dir.string() + " is not a private folder of this user");
  }
  return dir;
}

}  // namespace

std::string identifier_file_stem(std::string_view identifier) {
  std::string stem;
  for (const char c : identifier) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
    stem.push_back(keep ? c : '_');
  }
  // An empty identifier becomes "_", and a leading dot gets an underscore in front, so the stem is
  // never "." or ".." or a dot-file name.
  if (stem.empty() || stem.front() == '.') stem.insert(0, "_");
  // A long stem is cut to 47 characters, then a dash and 16 hex digits are added, which makes
  // exactly kMaxStem. The hash is taken of the raw identifier, so two long identifiers that map to
  // the same underscored text still get different suffixes unless their hashes collide.
  if (stem.size() > kMaxStem) stem = stem.substr(0, kMaxStem - 17) + "-" + hex64(fnv1a(identifier));
  return stem;
}

Result<SocketLocation> socket_location(std::string_view identifier) {
  const auto stem = identifier_file_stem(identifier);
  const auto in = [&stem](const std::filesystem::path& dir) {
    return SocketLocation{dir / (stem + ".sock"), dir / (stem + ".lock")};
  };
  if (const auto runtime = runtime_folder()) {
    // A runtime folder whose socket path would be too long is not an error; the /tmp folder is
    // tried instead.
    if (auto location = in(*runtime); fits(location.socket)) return location;
  }
  auto dir = tmp_folder(stem);
  if (!dir) return dir.error();
  auto location = in(*dir);
  if (!fits(location.socket)) return make_error("socket path too long: " + location.socket.string());
  return location;
}

}  // namespace fw::detail
