#pragma once
// UTF-8 decoding, one way for the URL parser, the URL pattern engine and their users.
#include <cstddef>
#include <string>
#include <string_view>

namespace fw::utf8 {

constexpr char32_t k_replacement_character = 0xFFFD;

struct Decoded {
  char32_t code_point = k_replacement_character;
  // An ill-formed sequence spans the longest prefix that could still have begun a valid one (at
  // least one byte), which reads as one U+FFFD.
  std::size_t length = 1;
  bool well_formed = false;
};

// The sequence that starts at text[pos]; pos must be inside text.
Decoded decode(std::string_view text, std::size_t pos);

// `text` with every ill-formed sequence replaced by U+FFFD. Returns `text` itself, with nothing
// copied into `storage`, when it is already well formed.
std::string_view to_well_formed(std::string_view text, std::string& storage);

}  // namespace fw::utf8
