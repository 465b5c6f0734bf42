#pragma once
#include <string_view>

#include "fw/app.hpp"
#include "fw/plugins.hpp"

namespace fw {

// The registered plugin with that name, or nullptr. Plugins live as long as the app.
Plugin* find_plugin(const AppRef& app, std::string_view name);

}  // namespace fw
