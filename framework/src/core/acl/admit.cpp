// Placeholder until the access-control engine lands: exact label match, local/remote kind only.
#include "fw/acl.hpp"

namespace fw::acl {

bool Grant::operator==(const Grant& other) const {
  const bool same_remote = remote.has_value() == other.remote.has_value() &&
                           (!remote || remote->text == other.remote->text);
  return same_remote && view_globs == other.view_globs && window_globs == other.window_globs;
}

Status admit(const CommandGrants& grants, std::string_view key, std::string_view view_label,
             std::string_view /*window_label*/, const Origin& origin) {
  const auto refused = make_error("Command " + std::string(key) + " not allowed by ACL");
  const auto it = grants.allowed.find(std::string(key));
  if (it == grants.allowed.end()) return refused;
  for (const auto& grant : it->second) {
    if (grant.remote.has_value() == origin.local) continue;
    for (const auto& glob : grant.view_globs) {
      if (glob == view_label) return {};
    }
  }
  return refused;
}

}  // namespace fw::acl
