#pragma once
// Splits a constructor string ("https://example.com/:id") into component pattern strings.
#include <string_view>

#include "fw/url_pattern.hpp"

namespace fw::url_pattern_detail {

// Throws PatternError.
UrlPatternInit parse_constructor_string(std::string_view input);

}  // namespace fw::url_pattern_detail
