#include "config/access_tables.hpp"

namespace quorvane {

// Filled in by the access-control work; empty tables admit nothing.
fw::acl::PermissionManifests build_permission_manifests() { return {}; }
fw::acl::CommandGrants build_command_grants() { return {}; }

}  // namespace quorvane
