#pragma once
// UTF-8 helpers for the pattern engine, which reads its input one code point at a time.
#include <cstddef>
#include <string>
#include <string_view>

namespace fw::url_pattern_detail {

// Valid UTF-8 with every malformed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

void append_utf8(std::string& out, char32_t cp);

// ECMAScript IdentifierStart / IdentifierPart.
bool is_identifier_start(char32_t cp);
bool is_identifier_part(char32_t cp);

bool is_ascii_digit(char32_t cp);

}  // namespace fw::url_pattern_detail
