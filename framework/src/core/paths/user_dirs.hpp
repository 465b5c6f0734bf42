#pragma once
// The user's home and XDG base folders. A value from the environment counts only when it is an
// absolute path; anything else is ignored and the default used. The environment is read on
// every call, never cached. The user's Downloads folder is fw::downloads_dir() (fw/plugins.hpp).
#include <filesystem>
#include <optional>

#include "fw/result.hpp"

namespace fw::detail {

// $HOME, else the home in this user's password entry.
Result<std::filesystem::path> home_dir();
// $XDG_CONFIG_HOME, else <home>/.config.
Result<std::filesystem::path> config_home();
// $XDG_DATA_HOME, else <home>/.local/share.
Result<std::filesystem::path> data_home();
// $XDG_CACHE_HOME, else <home>/.cache.
Result<std::filesystem::path> cache_home();
// $XDG_RUNTIME_DIR; it has no default, so each caller picks its own stand-in.
std::optional<std::filesystem::path> runtime_dir();

}  // namespace fw::detail
