#pragma once
// Escaping of fixed text for the two outputs of a part list: regular expressions and pattern
// strings.
#include <string>
#include <string_view>

namespace fw::url_pattern_detail {

std::string escape_regexp_string(std::string_view input);
std::string escape_pattern_string(std::string_view input);

}  // namespace fw::url_pattern_detail
