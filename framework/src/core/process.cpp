/*
 * Reads the running program's arguments and executable path from Linux's /proc.
 */
#include "fw/process.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

namespace fw {

// Example: "a\0\0b\0" gives "a", "", "b". The final NUL adds no empty argument, and an unreadable
// file gives no arguments.
std::vector<std::string> process_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < raw.size()) {
    const auto end = raw.find('\0', start);
    args.push_back(raw.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

Result<std::filesystem::path> own_executable() {
  std::error_code error;
  // On failure the error carries the system's message.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return make_error("cannot find the program: " + error.message());
  return path;
}

}  // namespace fw
