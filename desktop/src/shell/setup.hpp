#pragma once
// The setup step: makes the window `main`, its strip and site views, and the tray icon.
#include <string>
#include <string_view>
#include <vector>

#include "fw/app.hpp"
#include "fw/result.hpp"

namespace quorvane {

fw::Status setup_app(const fw::AppRef& app);
// The same, with the command line given instead of read from the process.
fw::Status setup_app_with_args(const fw::AppRef& app, const std::vector<std::string>& args);

// True when one whole argument, the program path included, is exactly "--hidden".
bool has_hidden_flag(const std::vector<std::string>& args);
std::string site_start_address(std::string_view host, std::string_view version_text);

}  // namespace quorvane
