#pragma once
// The capabilities in force, made from desktop/capabilities/*.json when the app is built.
#include <vector>

#include "fw/acl.hpp"

namespace quorvane {

// In the configuration's order: `main` (the site view on the service's pages), then `rail` (the
// strip on its built-in page).
std::vector<fw::acl::Capability> app_capabilities();

}  // namespace quorvane
