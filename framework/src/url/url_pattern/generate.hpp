#pragma once
// Turns a part list into the component's regular expression (PCRE2 syntax) and its pattern string.
#include <string>
#include <vector>

#include "url_pattern/parts.hpp"

namespace fw::url_pattern_detail {

struct GeneratedRegex {
  std::string source;                // PCRE2 syntax, anchored with ^ and $
  std::vector<std::string> names;    // one per part group, in order
  std::vector<unsigned> capture_of;  // capture number of each name's group
  // JavaScript rejects an empty pass through an optional group, so it never captures "" there;
  // PCRE2 does, and such a capture reads as "did not take part".
  std::vector<bool> empty_is_unset;
};

// Throws PatternError when a group's regular expression is not valid.
GeneratedRegex generate_regular_expression(const PartList& parts, const PatternOptions& options);

std::string generate_pattern_string(const PartList& parts, const PatternOptions& options);

}  // namespace fw::url_pattern_detail
