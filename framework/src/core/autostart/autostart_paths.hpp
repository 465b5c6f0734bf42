#pragma once
#include <filesystem>
#include <string_view>

#include "fw/result.hpp"

namespace fw::detail {

// $XDG_CONFIG_HOME when it is absolute, else $HOME/.config (the password entry's home when
// HOME is unset).
Result<std::filesystem::path> config_home();
// <config home>/autostart/<name>.desktop; the name must be a plain file name.
Result<std::filesystem::path> autostart_entry_path(std::string_view name);
// The running program, as the kernel knows it.
Result<std::filesystem::path> own_executable();

}  // namespace fw::detail
