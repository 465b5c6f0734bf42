#include "core/autostart/autostart_paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace fw::detail {
namespace {

Result<std::filesystem::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return std::filesystem::path(home);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return make_error("no home folder");
}

}  // namespace

Result<std::filesystem::path> config_home() {
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  if (const char* dir = std::getenv("XDG_CONFIG_HOME"); dir != nullptr && *dir == '/') {
    return std::filesystem::path(dir);
  }
  auto home = home_folder();
  if (!home) return home.error();
  return *home / ".config";
}

Result<std::filesystem::path> autostart_entry_path(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return make_error("invalid autostart name \"" + std::string(name) + "\"");
  }
  auto config = config_home();
  if (!config) return config.error();
  return *config / "autostart" / (std::string(name) + ".desktop");
}

Result<std::filesystem::path> own_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return make_error("cannot find the program: " + error.message());
  return path;
}

}  // namespace fw::detail
