#pragma once
// This process as it was started.
#include <string>
#include <vector>

namespace fw {

// Every argument of this process, the program path first.
std::vector<std::string> process_arguments();

}  // namespace fw
