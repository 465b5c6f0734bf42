#pragma once
// The parsed form of a pattern string: fixed text and matching groups, each with a modifier.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::url_pattern_detail {

enum class PartType { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class Modifier { none, optional, zero_or_more, one_or_more };

struct Part {
  PartType type = PartType::fixed_text;
  std::string value;  // fixed text, or the group's regular expression (JavaScript syntax)
  Modifier modifier = Modifier::none;
  std::string name;
  std::string prefix;
  std::string suffix;
};

using PartList = std::vector<Part>;

struct PatternOptions {
  std::string delimiter;  // one ASCII code point or empty
  std::string prefix;     // one ASCII code point or empty
  bool ignore_case = false;
};

PatternOptions default_options();
PatternOptions hostname_options();
PatternOptions pathname_options();

// Validates and encodes a piece of fixed text; throws PatternError when it cannot.
using EncodingCallback = std::function<std::string(std::string_view)>;

inline constexpr std::string_view k_full_wildcard_regexp = ".*";

std::string segment_wildcard_regexp(const PatternOptions& options);
std::string_view modifier_to_string(Modifier modifier);

// Throws PatternError on a malformed pattern.
PartList parse_pattern_string(std::string_view input, const PatternOptions& options,
                              const EncodingCallback& encode);

}  // namespace fw::url_pattern_detail
