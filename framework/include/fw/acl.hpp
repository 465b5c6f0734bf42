#pragma once
// Access control: permission manifests, resolved command grants and the admission of a call.
#include <map>
#include <memory>
#include <optional>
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
  std::map<std::string, Permission> permissions;
  std::optional<PermissionSet> default_set;
  std::map<std::string, PermissionSet> sets;
  bool operator==(const Manifest&) const = default;
};

using PermissionManifests = std::map<std::string, Manifest>;

// Where the calling page came from: served under the framework's scheme, or a remote URL.
struct Origin {
  bool local = true;
  std::string url;
  static Origin local_page() { return {true, {}}; }
  static Origin remote(std::string url) { return {false, std::move(url)}; }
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

struct CommandGrants {
  std::map<std::string, std::vector<Grant>> allowed;
  std::map<std::string, std::vector<Grant>> denied;
  bool operator==(const CommandGrants&) const = default;
};

// Admits a call or returns "Command <key> not allowed by ACL".
Status admit(const CommandGrants& grants, std::string_view key, std::string_view view_label,
             std::string_view window_label, const Origin& origin);

}  // namespace fw::acl
