#pragma once
// This process as it was started.
#include <filesystem>
#include <string>
#include <vector>

#include "fw/result.hpp"

namespace fw {

// Every argument of this process, the program path first.
std::vector<std::string> process_arguments();
// The running program's file, as the kernel knows it.
Result<std::filesystem::path> own_executable();

}  // namespace fw
