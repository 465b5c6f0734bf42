#pragma once
// Text written into a format that reserves some characters: each of those becomes its escape.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace fw {

// One reserved character and what is written in its place.
struct CharEscape {
  char from;
  std::string_view to;
};

// Appends `text` to `out`, each character listed in `escapes` written as its escape. Any other
// character goes to `other(c, out)`, which may append an escape of its own and return true, or
// return false to have the character written as it is.
template <class Other>
void append_escaped(std::string& out, std::string_view text, std::span<const CharEscape> escapes,
                    Other&& other) {
  for (const char c : text) {
    const auto escape = std::find_if(escapes.begin(), escapes.end(),
                                     [c](const CharEscape& e) { return e.from == c; });
    if (escape != escapes.end()) {
      out += escape->to;
    } else if (!other(c, out)) {
      out.push_back(c);
    }
  }
}

inline void append_escaped(std::string& out, std::string_view text,
                           std::span<const CharEscape> escapes) {
  append_escaped(out, text, escapes, [](char, std::string&) { return false; });
}

inline std::string escaped(std::string_view text, std::span<const CharEscape> escapes) {
  std::string out;
  append_escaped(out, text, escapes);
  return out;
}

}  // namespace fw
