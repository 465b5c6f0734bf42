/*
 * Decodes one UTF-8 sequence at a time, accepting only well-formed byte ranges. It narrows the
 * second byte's range after E0, ED, F0 and F4, so overlong forms, surrogates and values above
 * U+10FFFF fail. to_well_formed returns the input unchanged when every sequence decodes, otherwise
 * a copy in the caller's storage with each bad sequence replaced by U+FFFD.
 */
#include "fw/utf8.hpp"

namespace fw::utf8 {

Decoded decode(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1, true};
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
    return {};
  }
  // Keeps the lead byte's payload bits: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t code_point = lead & (0x7F >> expected);
  std::size_t n = 1;
  while (n < expected && pos + n < text.size()) {
    const auto next = static_cast<unsigned char>(text[pos + n]);
    if (next < (n == 1 ? low : 0x80) || next > (n == 1 ? high : 0xBF)) break;
    code_point = (code_point << 6) | (next & 0x3F);
    ++n;
  }
  // A cut-off or broken sequence reports only the bytes that fit, at least the lead, so decoding
  // resumes at the first byte that broke it.
  if (n != expected) return {k_replacement_character, n, false};
  return {code_point, n, true};
}

std::string_view to_well_formed(std::string_view text, std::string& storage) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Decoded next = decode(text, i);
    if (!next.well_formed) break;
    i += next.length;
  }
  // The result views storage only when a bad sequence was found, and is then valid only while
  // storage is unchanged.
  if (i == text.size()) return text;
  storage.assign(text.substr(0, i));
  while (i < text.size()) {
    const Decoded next = decode(text, i);
    if (next.well_formed) {
      storage.append(text.substr(i, next.length));
    } else {
      storage.append("\xEF\xBF\xBD");
    }
    i += next.length;
  }
  return storage;
}

}  // namespace fw::utf8
