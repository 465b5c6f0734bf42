/*
 * Provides the code-point helpers for the pattern engine: repairing UTF-8, encoding one code point
 * as UTF-8, and the ECMAScript identifier tests that use ICU's Unicode properties.
 */
#include "url_pattern/code_points.hpp"

#include <unicode/uchar.h>

#include "fw/utf8.hpp"

namespace fw::url_pattern_detail {

std::string to_valid_utf8(std::string_view text) {
  std::string storage;
  // The returned view may point into the local storage, so it is copied into the result before
  // storage is destroyed.
  return std::string(utf8::to_well_formed(text, storage));
}

// Picks 1 to 4 bytes by the size of the code point; for example U+00E9 gives 0xC3 0xA9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_identifier_start(char32_t cp) {
  // ICU's ID_Start does not include "$" or "_", and ECMAScript allows both, so they are checked
  // first.
  if (cp == U'$' || cp == U'_') return true;
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_START) != 0;
}

bool is_identifier_part(char32_t cp) {
  if (cp == U'$' || cp == 0x200C || cp == 0x200D) return true;
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_CONTINUE) != 0;
}

bool is_ascii_digit(char32_t cp) {
  return cp >= U'0' && cp <= U'9';
}

}  // namespace fw::url_pattern_detail
