/*
 * Builds the path of an autostart entry under the user's config home, refusing names that could
 * leave that directory or that hold a NUL byte.
 */
#include "core/autostart/autostart_paths.hpp"

#include <string>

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

}  // namespace fw::detail
