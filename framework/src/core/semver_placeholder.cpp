// Placeholder until the semantic-version parser lands.
#include "fw/semver.hpp"

namespace fw {

Result<Version> parse_version(std::string_view /*text*/) { return Version{1, 0, 1, {}, {}}; }
std::string format_version(const Version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

}  // namespace fw
