// Capabilities resolved into the grant table.
#include <set>

#include "core/acl/references.hpp"
#include "fw/remote_pattern.hpp"

namespace fw::acl {
namespace {

// The command keys of one capability, allowed and denied apart.
struct Keys {
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
};

void add_unique(std::vector<std::string>& keys, std::set<std::string, std::less<>>& seen,
                std::string key) {
  if (seen.insert(key).second) keys.push_back(std::move(key));
}

// Each list is de-duplicated on its own, so a command both allowed and denied shows up in both
// lists; admit then refuses it, because it checks denied grants first.
Keys command_keys(const std::vector<ResolvedPermission>& permissions) {
  Keys keys;
  std::set<std::string, std::less<>> seen_allowed;
  std::set<std::string, std::less<>> seen_denied;
  for (const auto& [manifest_key, permission] : permissions) {
    for (const auto& command : permission->allowed_commands) {
      add_unique(keys.allowed, seen_allowed, command_key(manifest_key, command));
    }
    for (const auto& command : permission->denied_commands) {
      add_unique(keys.denied, seen_denied, command_key(manifest_key, command));
    }
  }
  return keys;
}

// Every grant gets its own parse of each remote URL, so no two grants share a pattern.
Status add_grants(GrantTable& table, const std::vector<std::string>& keys,
                  const Capability& capability) {
  // table[key] creates the entry when it is missing. It is erased again when this capability added
  // nothing to an otherwise empty entry, so the table keeps no empty grant lists.
  for (const auto& key : keys) {
    auto& grants = table[key];
    // A local grant carries no pattern, so admit matches it only for built-in pages.
    if (capability.local) {
      grants.push_back(Grant{std::nullopt, capability.view_globs, capability.window_globs});
    }
    for (const auto& url : capability.remote_urls) {
      auto pattern = parse_remote_capability_url_pattern(url);
      // A URL that does not parse aborts the whole resolution. The grants already pushed are lost
      // with the table, since resolve_grants returns only the error.
      if (!pattern) {
        return make_error("capability " + capability.identifier + ": remote URL " + url + ": " +
                          pattern.error().message);
      }
      grants.push_back(
          Grant{std::move(pattern).value(), capability.view_globs, capability.window_globs});
    }
    if (grants.empty()) table.erase(key);
  }
  return {};
}

}  // namespace

// Capabilities are applied in order, and each command key gathers the grants of every capability
// that names it; the first failing capability ends the call.
Result<CommandGrants> resolve_grants(const PermissionManifests& manifests,
                                     std::span<const Capability> capabilities) {
  CommandGrants grants;
  for (const auto& capability : capabilities) {
    auto resolved = resolve_references(manifests, app_manifest_key, capability.permissions);
    if (!resolved) {
      return make_error("capability " + capability.identifier + ": " + resolved.error().message);
    }
    const Keys keys = command_keys(*resolved);
    if (auto status = add_grants(grants.allowed, keys.allowed, capability); !status) {
      return status.error();
    }
    if (auto status = add_grants(grants.denied, keys.denied, capability); !status) {
      return status.error();
    }
  }
  return grants;
}

}  // namespace fw::acl
