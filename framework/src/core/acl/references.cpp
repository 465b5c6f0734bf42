/*
 * Turns permission and set references into the flat list of permissions they name. An Expander is
 * fed one reference at a time. It looks up the named manifest, takes a matching permission
 * directly, or walks a matching set entry by entry through the same add. It keeps a stack of the
 * sets still open, to catch cycles, and a record of the permissions already taken, to drop
 * repeats. resolve_references stops at the first error. resolve_allowed reads only the allowed
 * commands of the result and turns them into unique command keys.
 */
#include "core/acl/references.hpp"

#include <algorithm>
#include <set>

namespace fw::acl {
namespace {

class Expander {
 public:
  explicit Expander(const PermissionManifests& manifests) : m_manifests(manifests) {}

  // "fw.window:default" splits at the first colon into manifest "fw.window" and id "default";
  // "allow-exit", with no colon, is looked up in `home`. A permission is tried before a set of the
  // same id, so the permission wins.
  Status add(std::string_view home, std::string_view reference) {
    const auto colon = reference.find(':');
    const auto key = colon == std::string_view::npos ? home : reference.substr(0, colon);
    const auto id = colon == std::string_view::npos ? reference : reference.substr(colon + 1);
    const auto manifest = m_manifests.find(key);
    if (manifest == m_manifests.end()) return unknown(reference);
    const auto& permissions = manifest->second.permissions;
    if (const auto found = permissions.find(id); found != permissions.end()) {
      // Repeats are detected by address, so a permission reached through two sets is listed once,
      // at its first position.
      if (m_seen.insert(&found->second).second) {
        m_found.push_back({manifest->first, &found->second});
      }
      return {};
    }
    // The id "default" means the manifest's default set when it has one; otherwise it is looked up
    // among the named sets.
    const PermissionSet* set = find_set(manifest->second, id);
    if (set == nullptr) return unknown(reference);
    // A set's entries resolve with its own manifest as home, so bare entries stay inside that
    // manifest.
    return add_set(manifest->first, *set, reference);
  }

  // Moves the list out; the expander is meant for one pass.
  std::vector<ResolvedPermission> take() { return std::move(m_found); }

 private:
  static const PermissionSet* find_set(const Manifest& manifest, std::string_view id) {
    if (id == "default" && manifest.default_set) return &*manifest.default_set;
    const auto found = manifest.sets.find(id);
    return found == manifest.sets.end() ? nullptr : &found->second;
  }

  // Only nesting is checked: a set reached again after it has been fully expanded is walked again,
  // and its permissions are dropped as repeats. On error the stack is not popped, since expansion
  // stops there.
  Status add_set(std::string_view key, const PermissionSet& set, std::string_view reference) {
    // A set reached again while it is still being expanded would never end.
    if (std::find(m_open.begin(), m_open.end(), &set) != m_open.end()) {
      return make_error("permission set cycle at " + std::string(reference));
    }
    m_open.push_back(&set);
    for (const auto& entry : set.permissions) {
      if (auto status = add(key, entry); !status) return status;
    }
    m_open.pop_back();
    return {};
  }

  static Error unknown(std::string_view reference) {
    return make_error("unknown permission " + std::string(reference));
  }

  // The stored pointers point into these manifests and stay valid only while they are not changed.
  const PermissionManifests& m_manifests;
  std::vector<ResolvedPermission> m_found;
  std::set<const Permission*> m_seen;
  std::vector<const PermissionSet*> m_open;
};

}  // namespace

Result<std::vector<ResolvedPermission>> resolve_references(
    const PermissionManifests& manifests, std::string_view home,
    std::span<const std::string> references) {
  Expander expander(manifests);
  for (const auto& reference : references) {
    if (auto status = expander.add(home, reference); !status) return status.error();
  }
  return expander.take();
}

// Denied commands are ignored here. Keys come out once each, in the order first reached.
Result<std::vector<std::string>> resolve_allowed(const PermissionManifests& manifests,
                                                 std::string_view reference) {
  const std::string references[] = {std::string(reference)};
  auto resolved = resolve_references(manifests, app_manifest_key, references);
  if (!resolved) return resolved.error();
  std::vector<std::string> keys;
  std::set<std::string, std::less<>> seen;
  for (const auto& [manifest_key, permission] : *resolved) {
    for (const auto& command : permission->allowed_commands) {
      auto key = command_key(manifest_key, command);
      if (seen.insert(key).second) keys.push_back(std::move(key));
    }
  }
  return keys;
}

}  // namespace fw::acl
