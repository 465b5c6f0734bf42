/*
 * Builds the access tables from the framework's manifests plus one manifest for the app's own
 * command names, stored under fw::acl::app_manifest_key. The grants are then resolved from
 * app_capabilities against a fresh build of those manifests. A failed resolution prints its
 * message and aborts.
 */
#include "config/access_tables.hpp"

#include <cstdio>
#include <cstdlib>

#include "config/capabilities.hpp"

namespace quorvane {

fw::acl::PermissionManifests build_permission_manifests() {
  auto manifests = fw::acl::framework_manifests();
  auto own = fw::acl::command_manifest(std::string(fw::acl::app_manifest_key), app_command_names);
  manifests.emplace(own.key, std::move(own));
  return manifests;
}

fw::acl::CommandGrants build_command_grants() {
  const auto capabilities = app_capabilities();
  auto grants = fw::acl::resolve_grants(build_permission_manifests(), capabilities);
  if (!grants) {
    // Only a broken build gets here; start-up is all or nothing.
    std::fprintf(stderr, "access tables: %s\n", grants.error().message.c_str());
    std::abort();
  }
  return std::move(grants).value();
}

}  // namespace quorvane
