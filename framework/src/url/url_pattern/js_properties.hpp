#pragma once
// JavaScript Unicode property escapes (\p{...}) in PCRE2 terms.
#include <optional>
#include <string>
#include <string_view>

namespace fw::url_pattern_detail {

struct PropertyClass {
  std::string flat;      // usable inside [...]; empty when it cannot be
  std::string fragment;  // a stand-alone single-character expression
};

// `body` is the text between the braces; nullopt when JavaScript would reject it.
std::optional<PropertyClass> translate_property(std::string_view body, bool negated);

}  // namespace fw::url_pattern_detail
