#pragma once
// Names for the cases of a parameterised test, spelt from the case's own texts: the same in every
// run, and fit for --gtest_filter and ctest -R. Letters and digits stay; every other byte becomes
// a word ('-' "dash", '*' "star") or "x" and its hex value, so texts that differ only in their
// punctuation still get names of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace fw_test {

inline std::string byte_word(unsigned char byte) {
  static constexpr std::string_view k_marks = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  static constexpr const char* k_words[] = {
      "space",    "bang",   "quote",    "hash",      "dollar",   "percent", "amp",
      "apos",     "lparen", "rparen",   "star",      "plus",     "comma",   "dash",
      "dot",      "slash",  "colon",    "semicolon", "lt",       "eq",      "gt",
      "qmark",    "at",     "lbracket", "backslash", "rbracket", "caret",   "underscore",
      "backtick", "lbrace", "bar",      "rbrace",    "tilde"};
  static_assert(std::size(k_words) == k_marks.size());
  if (const auto at = k_marks.find(static_cast<char>(byte)); at != std::string_view::npos) {
    return k_words[at];
  }
  char hex[4];
  std::snprintf(hex, sizeof hex, "x%02X", byte);
  return hex;
}

inline bool is_letter_or_digit(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z');
}

// The texts in order, each spelt as above ("empty" for an empty one), joined by '_'.
inline std::string case_name(std::initializer_list<std::string_view> texts) {
  std::string name;
  auto add = [&name](std::string_view piece) {
    if (!name.empty()) name += '_';
    name += piece;
  };
  for (const std::string_view text : texts) {
    if (text.empty()) add("empty");
    std::string run;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (is_letter_or_digit(byte)) {
        run += c;
        continue;
      }
      if (!run.empty()) add(run);
      run.clear();
      add(byte_word(byte));
    }
    if (!run.empty()) add(run);
  }
  return name;
}

// A name generator that spells the given text fields of the case, in parentheses when there are
// several (the macro splits its arguments at commas):
//   INSTANTIATE_TEST_SUITE_P(Table, Glob, ..., (fw_test::NameFrom<&Case::pattern, &Case::text>{}));
template <auto... fields>
struct NameFrom {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return case_name({std::string_view(info.param.*fields)...});
  }
};

}  // namespace fw_test
