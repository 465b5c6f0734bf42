#pragma once
// The application's permission manifests and resolved command grants.
#include "fw/acl.hpp"

namespace quorvane {

fw::acl::PermissionManifests build_permission_manifests();
fw::acl::CommandGrants build_command_grants();

}  // namespace quorvane
