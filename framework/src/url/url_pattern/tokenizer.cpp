/*
 * Walks the pattern string one UTF-8 code point at a time and emits tokens: one-character tokens
 * for modifiers, braces and plain characters, and longer tokens for backslash escapes, ":name" and
 * "(regexp)". m_index marks the start of the token being read, m_next_index the byte after the
 * last decoded code point, and each add call moves m_index to the next token's start. Under the
 * strict policy malformed syntax throws; under the lenient policy it becomes an invalid_char token
 * and scanning resumes after it. A returned list always ends with one end token at the input's
 * length.
 */
#include "url_pattern/tokenizer.hpp"

#include "fw/utf8.hpp"
#include "url_pattern/code_points.hpp"
#include "url_pattern/pattern_error.hpp"

namespace fw::url_pattern_detail {
namespace {

class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenizePolicy policy) : m_input(input), m_policy(policy) {}

  std::vector<Token> run() {
    while (m_index < m_input.size()) {
      seek_and_get_next(m_index);
      switch (m_code_point) {
        case U'*':
          add_default(TokenType::asterisk);
          continue;
        case U'+':
        case U'?':
          add_default(TokenType::other_modifier);
          continue;
        case U'\\':
          escaped();
          continue;
        case U'{':
          add_default(TokenType::open);
          continue;
        case U'}':
          add_default(TokenType::close);
          continue;
        case U':':
          name();
          continue;
        case U'(':
          regexp();
          continue;
        default:
          add_default(TokenType::character);
          continue;
      }
    }
    add_with_length(TokenType::end, m_index, m_index);
    return std::move(m_tokens);
  }

 private:
  void get_next() {
    const auto next = utf8::decode(m_input, m_next_index);
    m_code_point = next.code_point;
    m_next_index += next.length;
  }
  void seek_and_get_next(std::size_t index) {
    m_next_index = index;
    get_next();
  }

  // A token's index is where the whole token starts, while its value may be a narrower slice: for
  // ":id" the index points at ":" and the value is "id".
  void add(TokenType type, std::size_t next_position, std::size_t value_position,
           std::size_t value_length) {
    m_tokens.push_back(
        Token{type, m_index, std::string(m_input.substr(value_position, value_length))});
    m_index = next_position;
  }
  void add_with_length(TokenType type, std::size_t next_position, std::size_t value_position) {
    add(type, next_position, value_position, next_position - value_position);
  }
  void add_default(TokenType type) { add_with_length(type, m_next_index, m_index); }

  // Under the lenient policy the invalid_char token spans from value_position to next_position,
  // and scanning resumes at next_position.
  void error(std::size_t next_position, std::size_t value_position) {
    if (m_policy == TokenizePolicy::strict)
      fail("invalid pattern syntax at offset " + std::to_string(m_index));
    add_with_length(TokenType::invalid_char, next_position, value_position);
  }

  // The token's value is the escaped code point alone, so a backslash followed by ":" gives an
  // escaped_char token with value ":".
  void escaped() {
    if (m_next_index == m_input.size()) {  // a trailing backslash escapes nothing
      error(m_next_index, m_index);
      return;
    }
    const auto escaped_index = m_next_index;
    get_next();
    add_with_length(TokenType::escaped_char, m_next_index, escaped_index);
  }

  // The first code point must be an identifier start and later ones identifier parts; the scan
  // stops at the first one that fails, leaving it for the next token.
  void name() {
    auto position = m_next_index;
    const auto start = position;
    while (position < m_input.size()) {
      seek_and_get_next(position);
      const bool valid =
          position == start ? is_identifier_start(m_code_point) : is_identifier_part(m_code_point);
      if (!valid) break;
      position = m_next_index;
    }
    // No identifier code point followed the colon; the lenient invalid_char token covers only the
    // ":".
    if (position <= start) {
      error(start, m_index);
      return;
    }
    add_with_length(TokenType::name, position, start);
  }

  // Scans to the matching ")" while tracking depth; non-ASCII code points, a "?" right after the
  // opening parenthesis, a dangling backslash, and any nested "(" not followed by "?" are all
  // rejected.
  void regexp() {
    int depth = 1;
    auto position = m_next_index;
    const auto start = position;
    while (position < m_input.size()) {
      seek_and_get_next(position);
      if (m_code_point > 0x7F || (position == start && m_code_point == U'?'))
        return error(start, m_index);
      if (m_code_point == U'\\') {
        // A backslash and its following code point are skipped together, so an escaped ")" never
        // closes the group.
        if (m_next_index == m_input.size()) return error(start, m_index);
        get_next();
        if (m_code_point > 0x7F) return error(start, m_index);
        position = m_next_index;
        continue;
      }
      if (m_code_point == U')') {
        if (--depth == 0) {
          position = m_next_index;
          break;
        }
      } else if (m_code_point == U'(') {
        ++depth;
        if (m_next_index == m_input.size()) return error(start, m_index);
        const auto temporary = m_next_index;
        get_next();
        // Only non-capturing forms may nest: plain groups would shift the capture numbering.
        if (m_code_point != U'?') return error(start, m_index);
        // Rewinds so the "?" after the nested "(" is scanned again as an ordinary code point on
        // the next pass.
        m_next_index = temporary;
      }
      position = m_next_index;
    }
    // Reaching the end of input with the group still open leaves depth above zero.
    if (depth != 0) return error(start, m_index);
    // The length excludes the closing ")": for "(\d+)" start is 1 and position ends at 5, so the
    // value is "\d+" with length 3, while "()" gives length 0 and is rejected.
    const auto length = position - start - 1;
    if (length == 0) return error(start, m_index);
    add(TokenType::regexp, position, start, length);
  }

  std::string_view m_input;
  TokenizePolicy m_policy;
  std::vector<Token> m_tokens;
  std::size_t m_index = 0;
  std::size_t m_next_index = 0;
  char32_t m_code_point = 0;
};

}  // namespace

std::vector<Token> tokenize(std::string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace fw::url_pattern_detail
