#pragma once
// The application's permission manifests and resolved command grants.
#include <string_view>

#include "fw/acl.hpp"

namespace quorvane {

// The page commands that reach dispatch_command, keyed by their bare names.
inline constexpr std::string_view app_command_names[] = {
    "notify", "open_link", "print_page", "rail_action", "set_links", "set_unread"};

fw::acl::PermissionManifests build_permission_manifests();

// Stops the process if the built-in capabilities do not resolve; they always do.
fw::acl::CommandGrants build_command_grants();

}  // namespace quorvane
