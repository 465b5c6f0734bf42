#include "core/autostart/autostart_paths.hpp"

#include <string>
#include <system_error>

#include "core/paths/user_dirs.hpp"

namespace fw::detail {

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
