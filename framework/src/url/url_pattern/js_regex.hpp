#pragma once
// Translates a JavaScript regular expression, read with the "v" (Unicode sets) flag, into PCRE2
// syntax.
#include <string>
#include <string_view>

namespace fw::url_pattern_detail {

struct TranslatedRegex {
  std::string pcre;
  unsigned captures = 0;  // capturing groups the translation contains
};

// `group_names` numbers the generated PCRE2 group names across one component's expression.
// Throws PatternError when the source is not a valid JavaScript "v"-mode expression.
TranslatedRegex translate_js_regex(std::string_view source, unsigned& group_names);

}  // namespace fw::url_pattern_detail
