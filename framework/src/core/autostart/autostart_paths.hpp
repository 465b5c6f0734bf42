#pragma once
#include <filesystem>
#include <string_view>

#include "fw/result.hpp"

namespace fw::detail {

// <config home>/autostart/<name>.desktop; the name must be a plain file name.
Result<std::filesystem::path> autostart_entry_path(std::string_view name);

}  // namespace fw::detail
