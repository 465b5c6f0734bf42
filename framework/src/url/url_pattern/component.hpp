#pragma once
// One compiled component of a URL pattern: its pattern string, expression and group names.
#include <string>
#include <string_view>
#include <vector>

#include "fw/url_pattern.hpp"
#include "url_pattern/parts.hpp"
#include "url_pattern/regex.hpp"

namespace fw::url_pattern_detail {

// How test() may decide a component without running its expression.
enum class MatchShortcut {
  none,
  exact,     // fixed text only, case-sensitive: the input equals `exact_text`
  any_line,  // a lone "*": `exact_text`, then anything without a line terminator, then
             // `wildcard_suffix`
};

struct Component {
  std::string pattern_string;
  CompiledRegex regex;
  std::vector<std::string> group_names;
  std::vector<unsigned> group_captures;  // capture number of each name
  std::vector<bool> group_empty_is_unset;
  bool has_regexp_groups = false;
  MatchShortcut shortcut = MatchShortcut::none;
  std::string exact_text;
  std::string wildcard_suffix;

  // The same answer as match_result(input).has_value(), without building groups.
  [[nodiscard]] bool matches(std::string_view input) const;
  // nullopt when `input` does not match.
  [[nodiscard]] std::optional<UrlPatternComponentResult> match_result(std::string_view input) const;
};

// Throws PatternError.
Component compile_component(std::string_view input, const EncodingCallback& encode,
                            const PatternOptions& options);

bool protocol_component_matches_special_scheme(const Component& protocol);

}  // namespace fw::url_pattern_detail
