#pragma once
// Expands permission and set references into the permissions they stand for.
#include <string_view>
#include <vector>

#include "fw/acl.hpp"

namespace fw::acl {

struct ResolvedPermission {
  std::string_view manifest_key;
  const Permission* permission = nullptr;
};

// A bare reference names a permission or set of `home`; each permission appears once, in
// first-reached order.
Result<std::vector<ResolvedPermission>> resolve_references(
    const PermissionManifests& manifests, std::string_view home,
    std::span<const std::string> references);

}  // namespace fw::acl
