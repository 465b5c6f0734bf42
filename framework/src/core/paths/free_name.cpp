#include "core/paths/free_name.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/unique_fd.hpp"

namespace fw::detail {

namespace {

namespace fs = std::filesystem;

constexpr unsigned kLastCounter = 9999;
constexpr std::size_t kNameLimit = 255;  // bytes in one file name on Linux file systems

// Where the last extension begins: its dot, or the end when there is none.
std::size_t extension_start(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

// At most `size` bytes of `text`, never ending inside a UTF-8 sequence.
std::string_view utf8_prefix(std::string_view text, std::size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0U) == 0x80U) --size;
  return text.substr(0, size);
}

bool exists_unfollowed(const std::string& path) {
  struct stat info {};
  // A path that can't be looked at counts as taken.
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

std::string errno_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace

std::string numbered_name(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  const auto split = extension_start(name);
  const std::string counter = " (" + std::to_string(n) + ")";
  const std::string_view extension = name.substr(split);
  const std::size_t fixed = counter.size() + extension.size();
  const std::size_t room = kNameLimit > fixed ? kNameLimit - fixed : 0;
  std::string out(utf8_prefix(name.substr(0, split), room));
  out += counter;
  out += extension;
  return out;
}

Result<ReservedFile> reserve_free_file(const fs::path& wanted, std::string_view companion_suffix) {
  const std::string name = wanted.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return make_error("no file name in " + wanted.string());
  }
  const fs::path folder = wanted.parent_path();
  for (unsigned n = 0; n <= kLastCounter; ++n) {
    const fs::path candidate = folder / numbered_name(name, n);
    if (!companion_suffix.empty() &&
        exists_unfollowed(candidate.string() + std::string(companion_suffix))) {
      continue;
    }
    // O_NOFOLLOW: a symbolic link at the name, dangling or not, is someone else's.
    const UniqueFd fd(
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return make_error(candidate.string() + ": " + errno_text(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
      const int error = errno;
      ::unlink(candidate.c_str());
      return make_error(candidate.string() + ": " + errno_text(error));
    }
    return ReservedFile{candidate, info.st_dev, info.st_ino};
  }
  return make_error("no free name for " + wanted.string());
}

void release_reserved_file(const ReservedFile& file) {
  struct stat info {};
  if (::lstat(file.path.c_str(), &info) != 0) return;
  if (info.st_dev == file.device && info.st_ino == file.inode && S_ISREG(info.st_mode) &&
      info.st_size == 0) {
    ::unlink(file.path.c_str());
  }
}

}  // namespace fw::detail
