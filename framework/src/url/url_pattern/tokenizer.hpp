#pragma once
// Splits a pattern string into tokens. Token positions are byte offsets into valid UTF-8.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fw::url_pattern_detail {

enum class TokenType {
  open,
  close,
  regexp,
  name,
  character,
  escaped_char,
  other_modifier,
  asterisk,
  end,
  invalid_char
};

struct Token {
  TokenType type = TokenType::invalid_char;
  std::size_t index = 0;
  std::string value;
};

enum class TokenizePolicy { strict, lenient };

// Throws PatternError on malformed syntax under the strict policy.
std::vector<Token> tokenize(std::string_view input, TokenizePolicy policy);

}  // namespace fw::url_pattern_detail
