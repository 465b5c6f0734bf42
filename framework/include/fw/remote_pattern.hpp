#pragma once
// The URL pattern a remote capability admits pages by, built from its constructor-string text.
#include <string_view>

#include "fw/acl.hpp"
#include "fw/result.hpp"

namespace fw::acl {

// Parses `text` (no base URL); a missing port means the default port, and an empty or missing
// search or hash, or a path that is missing, empty or "/", accepts anything.
Result<RemotePattern> parse_remote_capability_url_pattern(std::string_view text);

}  // namespace fw::acl
