// A manifest made from command names alone: one allow/deny pair per command.
#include <algorithm>

#include "fw/acl.hpp"

namespace fw::acl {
namespace {

// Only the permission identifier is hyphenated; the command stored in the permission keeps its
// underscores, as "remove_at" gives "allow-remove-at".
std::string permission_suffix(std::string_view command) {
  std::string suffix(command);
  std::replace(suffix.begin(), suffix.end(), '_', '-');
  return suffix;
}

}  // namespace

// Commands of the app's own manifest keep their bare name; others are qualified, as "fw.window"
// and "set_size" give "fw.window/set_size".
std::string command_key(std::string_view manifest_key, std::string_view command) {
  if (manifest_key == app_manifest_key) return std::string(command);
  std::string key;
  key.reserve(manifest_key.size() + 1 + command.size());
  key.append(manifest_key).append("/").append(command);
  return key;
}

// Every command gets "allow-x", allowing only it, and "deny-x", denying only it. The manifest has
// no sets and no default set.
Manifest command_manifest(std::string key, std::span<const std::string_view> commands) {
  Manifest manifest{std::move(key), {}, std::nullopt, {}};
  for (const auto command : commands) {
    const std::string suffix = permission_suffix(command);
    Permission allow{"allow-" + suffix, {std::string(command)}, {}, std::nullopt, std::nullopt};
    Permission deny{"deny-" + suffix, {}, {std::string(command)}, std::nullopt, std::nullopt};
    manifest.permissions.emplace(allow.identifier, std::move(allow));
    manifest.permissions.emplace(deny.identifier, std::move(deny));
  }
  return manifest;
}

}  // namespace fw::acl
