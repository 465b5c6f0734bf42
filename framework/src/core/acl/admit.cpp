// Interim admission until the pattern engines land: exact label match, local/remote kind only.
#include "fw/acl.hpp"

namespace fw::acl {

Status admit(const CommandGrants& grants, std::string_view key, std::string_view view_label,
             std::string_view /*window_label*/, const Origin& origin) {
  const auto refused = make_error("Command " + std::string(key) + " not allowed by ACL");
  const auto it = grants.allowed.find(key);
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
