#pragma once
// The application's two capabilities, the same data as desktop/capabilities/*.json.
#include <string>
#include <vector>

#include "fw/acl.hpp"

namespace quorvane {

// "https://" + service host + "/*": the service's own https pages, any path, query or fragment.
std::string remote_origin_pattern();

// `main` (the site view on the service's pages), then `rail` (the strip on its built-in page).
std::vector<fw::acl::Capability> app_capabilities();

}  // namespace quorvane
