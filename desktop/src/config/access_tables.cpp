#include "config/access_tables.hpp"

namespace quorvane {

fw::acl::PermissionManifests build_permission_manifests() {
  auto manifests = fw::acl::framework_manifests();
  auto own = fw::acl::command_manifest(std::string(fw::acl::app_manifest_key), app_command_names);
  manifests.emplace(own.key, std::move(own));
  return manifests;
}

// Empty until the capability resolver lands; empty tables admit nothing.
fw::acl::CommandGrants build_command_grants() { return {}; }

}  // namespace quorvane
