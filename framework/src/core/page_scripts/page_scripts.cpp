#include "core/page_scripts/page_scripts.hpp"

namespace fw::page_scripts {

std::string notification() { return {}; }
std::string opener() { return {}; }

}  // namespace fw::page_scripts
