/*
 * Lists the two capabilities: main for the site view, allowed on HTTPS pages of the service host,
 * and rail for the strip.
 */
#include "config/capabilities.hpp"

namespace quorvane {

std::string remote_origin_pattern() { return "https://" QUORVANE_SERVICE_HOST "/*"; }

std::vector<fw::acl::Capability> app_capabilities() {
  return {
      {"main",
       {"quorva"},
       {},
       false,
       {remote_origin_pattern()},
       {"fw:default", "notifications:default", "allow-notify", "allow-print-page",
        "allow-set-links", "allow-set-unread"}},
      {"rail", {"rail"}, {}, true, {}, {"allow-open-link", "allow-rail-action"}},
  };
}

}  // namespace quorvane
