/*
 * A semantic version split into its numeric fields and its pre-release and build texts;
 * parse_version reads one from text or returns an error, and format_version writes one back.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "fw/result.hpp"

namespace fw {

// major.minor.patch[-pre][+build], as in Semantic Versioning 2.0.0.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;
  std::string build;
  bool operator==(const Version&) const = default;
};

Result<Version> parse_version(std::string_view text);
std::string format_version(const Version& version);

}  // namespace fw
