#pragma once
// Hands URLs and files to the desktop's default applications through GIO, detached. No shell is
// involved and the target reaches the handler as a URI, so it can never read as an option.
#include <string>

#include "fw/result.hpp"

namespace fw::linux_desktop {

// The URI to launch: a URL with a scheme as given, an absolute path as its file URI.
Result<std::string> external_uri(const std::string& target);

// Checks the target now and launches it from the main context; never waits for the handler.
Status open_external(const std::string& target);

}  // namespace fw::linux_desktop
