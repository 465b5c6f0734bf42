#include "url_pattern/code_points.hpp"

#include <unicode/uchar.h>

namespace fw::url_pattern_detail {
namespace {

constexpr char32_t k_replacement = 0xFFFD;

// Length of the well-formed sequence starting at `pos`, or 0 when it is malformed.
std::size_t valid_sequence_length(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    const unsigned char min = i == 1 ? lo : 0x80;
    const unsigned char max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) return 0;
  }
  return len;
}

}  // namespace

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto len = valid_sequence_length(text, pos);
    if (len == 0) {
      append_utf8(out, k_replacement);
      ++pos;
      continue;
    }
    out.append(text.substr(pos, len));
    pos += len;
  }
  return out;
}

char32_t decode_at(std::string_view text, std::size_t pos, std::size_t& next) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  auto byte = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[pos + i]) & 0x3F);
  };
  if (b0 < 0x80) {
    next = pos + 1;
    return b0;
  }
  if (b0 < 0xE0 && pos + 1 < text.size()) {
    next = pos + 2;
    return (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(1);
  }
  if (b0 < 0xF0 && pos + 2 < text.size()) {
    next = pos + 3;
    return (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(1) << 6) | byte(2);
  }
  if (pos + 3 < text.size()) {
    next = pos + 4;
    return (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
  }
  next = text.size();  // truncated input: callers pass valid UTF-8, so this is only a guard
  return k_replacement;
}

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
