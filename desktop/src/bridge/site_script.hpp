#pragma once
// The script the site view runs at the start of every page load, in the top frame only.
#include <string>
#include <string_view>

namespace quorvane {

// The script with service_host written into its guard as a JavaScript string literal.
std::string site_init_script(std::string_view service_host);

}  // namespace quorvane
