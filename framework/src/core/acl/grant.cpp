#include "fw/acl.hpp"

namespace fw::acl {

// Compiled patterns have no equality of their own; the text they were made from stands in.
bool Grant::operator==(const Grant& other) const {
  const bool same_remote = remote.has_value() == other.remote.has_value() &&
                           (!remote || remote->text == other.remote->text);
  return same_remote && view_globs == other.view_globs && window_globs == other.window_globs;
}

}  // namespace fw::acl
