#pragma once
// Access control: permission manifests, resolved command grants and the admission of a call.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fw/result.hpp"

namespace fw {
class UrlPattern;
}

namespace fw::acl {

struct ScopeEntry {
  std::map<std::string, std::string> values;  // here only {"url": ...}
  bool operator==(const ScopeEntry&) const = default;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<ScopeEntry>> allow_scope;
  std::optional<std::vector<ScopeEntry>> deny_scope;
  bool operator==(const Permission&) const = default;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;  // bare ids, or "<manifest key>:<id>"
  bool operator==(const PermissionSet&) const = default;
};

struct Manifest {
  std::string key;
  std::map<std::string, Permission, std::less<>> permissions;
  std::optional<PermissionSet> default_set;
  std::map<std::string, PermissionSet, std::less<>> sets;
  bool operator==(const Manifest&) const = default;
};

using PermissionManifests = std::map<std::string, Manifest, std::less<>>;

// Where the calling page came from: served under the framework's scheme, or a remote URL.
// Made only by naming one of the two, since a local origin is trusted as a built-in page.
struct Origin {
  Origin() = delete;
  static Origin local_page() { return Origin(true, {}); }
  static Origin remote(std::string url) { return Origin(false, std::move(url)); }

  bool local;
  std::string url;

 private:
  Origin(bool is_local, std::string page_url) : local(is_local), url(std::move(page_url)) {}
};

struct RemotePattern {
  std::shared_ptr<const UrlPattern> pattern;
  std::string text;
};

struct Grant {
  std::optional<RemotePattern> remote;  // absent: local context
  std::vector<std::string> view_globs;
  std::vector<std::string> window_globs;
  bool operator==(const Grant& other) const;
};

// Keyed by command key, compared byte for byte; looked up without copying the key.
using GrantTable = std::map<std::string, std::vector<Grant>, std::less<>>;

struct CommandGrants {
  GrantTable allowed;
  GrantTable denied;
  bool operator==(const CommandGrants&) const = default;
};

// Which views and page origins may use which permissions. A permission is named
// "<manifest key>:<id>"; a bare id names one of the application's own manifest.
struct Capability {
  std::string identifier;
  std::vector<std::string> view_globs;
  std::vector<std::string> window_globs;
  bool local = false;
  std::vector<std::string> remote_urls;
  std::vector<std::string> permissions;
  bool operator==(const Capability&) const = default;
};

// The key of the application's own manifest; its commands are keyed by their bare names.
inline constexpr std::string_view app_manifest_key = "app";

// "<manifest key>/<command>", or the bare command for the application's own manifest.
std::string command_key(std::string_view manifest_key, std::string_view command);

// "allow-" and "deny-" permissions for each command ("_" written "-"), no default set.
Manifest command_manifest(std::string key, std::span<const std::string_view> commands);

// The manifests of the framework's facilities, its general manifest and the add-ons.
PermissionManifests framework_manifests();

// The command keys that a permission or set reference allows, in entry order, each once.
Result<std::vector<std::string>> resolve_allowed(const PermissionManifests& manifests,
                                                 std::string_view reference);

// One grant per command, capability and context; every remote grant holds its own parse.
Result<CommandGrants> resolve_grants(const PermissionManifests& manifests,
                                     std::span<const Capability> capabilities);

// Admits a call or returns "Command <key> not allowed by ACL". A key longer than 128 bytes is
// never admitted; its refusal quotes its first 64 bytes at most, then "…".
Status admit(const CommandGrants& grants, std::string_view key, std::string_view view_label,
             std::string_view window_label, const Origin& origin);

}  // namespace fw::acl
