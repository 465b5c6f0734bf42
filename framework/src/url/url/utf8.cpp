#include "url/text.hpp"

#include <cstddef>

namespace fw::url_detail {
namespace {

struct Sequence {
  std::size_t length;  // bytes to consume
  bool well_formed;
};

// The sequence at text[i]. An ill-formed one spans the longest prefix that could still have
// begun a valid sequence (at least one byte), which a decoder turns into one U+FFFD.
Sequence read_sequence(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {1, true};
  std::size_t expected = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    expected = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    expected = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    expected = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t n = 1;
  while (n < expected && i + n < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + n]);
    if (next < (n == 1 ? low : 0x80) || next > (n == 1 ? high : 0xBF)) break;
    ++n;
  }
  return {n, n == expected};
}

}  // namespace

std::string_view to_well_formed_utf8(std::string_view input, std::string& storage) {
  std::size_t i = 0;
  while (i < input.size()) {
    if (static_cast<unsigned char>(input[i]) < 0x80) {
      ++i;
      continue;
    }
    const Sequence seq = read_sequence(input, i);
    if (!seq.well_formed) break;
    i += seq.length;
  }
  if (i == input.size()) return input;
  storage.assign(input.substr(0, i));
  while (i < input.size()) {
    const Sequence seq = read_sequence(input, i);
    if (seq.well_formed) {
      storage.append(input.substr(i, seq.length));
    } else {
      storage.append("\xEF\xBF\xBD");
    }
    i += seq.length;
  }
  return storage;
}

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace fw::url_detail
