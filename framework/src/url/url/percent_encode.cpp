/*
 * Percent-encodes text one byte at a time, using the table test in the header, and decodes it
 * again by turning each "%" followed by two hex digits into one byte.
 */
#include "url/percent_encode.hpp"

#include "url/text.hpp"

namespace fw::url_detail {

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  for (const char c : text) append_encoded(out, static_cast<unsigned char>(c), set);
}

std::string percent_encode(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  append_encoded(out, text, set);
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must exist: for a trailing "%4", i + 2 equals the size, so the "%" is copied
    // as it is.
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) &&
        is_ascii_hex_digit(text[i + 2])) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace fw::url_detail
