/*
 * Turns a pattern string into a list of parts: the string is tokenized under the strict policy,
 * and PatternParser walks the tokens once, collecting literal text in a pending buffer and
 * emitting one part per named, regexp or wildcard group. Pending text is encoded and emitted only
 * when flushed, which happens before every group part and at the end token, so adjacent literal
 * characters become a single fixed_text part. Group names must be unique within one pattern, and
 * unnamed groups are numbered from zero in order of appearance. A malformed token sequence, a
 * duplicate name or a refused encoding throws PatternError.
 */
#include <set>

#include "url_pattern/code_points.hpp"
#include "url_pattern/escaping.hpp"
#include "url_pattern/parts.hpp"
#include "url_pattern/pattern_error.hpp"
#include "url_pattern/tokenizer.hpp"

namespace fw::url_pattern_detail {

PatternOptions default_options() {
  return {};
}
PatternOptions hostname_options() {
  return {".", "", false};
}
PatternOptions pathname_options() {
  return {"/", "/", false};
}

// Built once per parser and compared against each group's expression in add_part, so a group whose
// regexp text equals this string exactly is classified as segment_wildcard rather than regexp.
std::string segment_wildcard_regexp(const PatternOptions& options) {
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

std::string_view modifier_to_string(Modifier modifier) {
  switch (modifier) {
    case Modifier::zero_or_more:
      return "*";
    case Modifier::optional:
      return "?";
    case Modifier::one_or_more:
      return "+";
    case Modifier::none:
      break;
  }
  return "";
}

namespace {

// Meant for a single run() call: tokens are consumed by advancing m_index, and the collected parts
// are moved out at the end.
class PatternParser {
 public:
  // Only references to options and encode are kept, so both must outlive the parser;
  // parse_pattern_string keeps that by using a temporary parser within one expression.
  PatternParser(std::string_view input, const PatternOptions& options,
                const EncodingCallback& encode)
      : m_tokens(tokenize(input, TokenizePolicy::strict)),
        m_options(options),
        m_encode(encode),
        m_segment_wildcard(segment_wildcard_regexp(options)) {}

  // Each pass tries, in order: an implicit group (optional character, then a name or
  // regexp/wildcard), a literal character, a "{...}" group, and finally the end token. With
  // pathname options, "/:id" reads "/" then name "id"; "/" equals the prefix option, so the result
  // is one segment_wildcard part named "id" with prefix "/".
  PartList run() {
    while (m_index < m_tokens.size()) {
      const Token* char_token = try_consume(TokenType::character);
      const Token* name_token = try_consume(TokenType::name);
      const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
      if (name_token != nullptr || regexp_or_wildcard != nullptr) {
        std::string prefix = char_token != nullptr ? char_token->value : "";
        // A leading character that is not the configured prefix stays literal: with default
        // options the prefix is empty, so in "a:id" the "a" joins the pending text and the group
        // gets no prefix.
        if (!prefix.empty() && prefix != m_options.prefix) {
          m_pending_fixed += prefix;
          prefix.clear();
        }
        // Flushing first keeps the parts in source order, with the literal text before the group.
        flush_pending_fixed();
        const Token* modifier = try_consume_modifier();
        add_part(prefix, name_token, regexp_or_wildcard, "", modifier);
        continue;
      }
      // A character consumed above with no group after it is literal; outside braces an escaped
      // character never serves as a group prefix.
      const Token* fixed =
          char_token != nullptr ? char_token : try_consume(TokenType::escaped_char);
      if (fixed != nullptr) {
        m_pending_fixed += fixed->value;
        continue;
      }
      // Inside braces only text, an optional name or regexp/wildcard, more text, and the closing
      // brace may follow; a nested brace or a modifier inside makes consume_required throw.
      if (try_consume(TokenType::open) != nullptr) {
        const std::string prefix = consume_text();
        name_token = try_consume(TokenType::name);
        regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
        const std::string suffix = consume_text();
        consume_required(TokenType::close);
        const Token* modifier = try_consume_modifier();
        add_part(prefix, name_token, regexp_or_wildcard, suffix, modifier);
        continue;
      }
      // Anything left here, such as a stray "}" or a modifier following plain text, must be the
      // end token or parsing fails; consuming end leaves m_index at the list's size and ends the
      // loop.
      flush_pending_fixed();
      consume_required(TokenType::end);
    }
    return std::move(m_parts);
  }

 private:
  // The returned pointer refers into m_tokens, which is never modified after construction, so it
  // stays valid for the parser's lifetime.
  const Token* try_consume(TokenType type) {
    if (m_index >= m_tokens.size() || m_tokens[m_index].type != type) return nullptr;
    return &m_tokens[m_index++];
  }

  const Token* try_consume_modifier() {
    const Token* token = try_consume(TokenType::other_modifier);
    return token != nullptr ? token : try_consume(TokenType::asterisk);
  }

  // An asterisk counts as a full wildcard only when no name precedes it: in ":id*" the name is
  // read and the asterisk is left to be consumed as the "*" modifier.
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::regexp);
    if (name_token == nullptr && token == nullptr) token = try_consume(TokenType::asterisk);
    return token;
  }

  void consume_required(TokenType type) {
    if (try_consume(type) == nullptr) fail("unexpected token in pattern");
  }

  // Escaped-character tokens carry just the escaped code point, so the collected text holds no
  // backslashes.
  std::string consume_text() {
    std::string result;
    for (;;) {
      const Token* token = try_consume(TokenType::character);
      if (token == nullptr) token = try_consume(TokenType::escaped_char);
      if (token == nullptr) return result;
      result += token->value;
    }
  }

  void flush_pending_fixed() {
    if (m_pending_fixed.empty()) return;
    std::string encoded = m_encode(m_pending_fixed);
    m_pending_fixed.clear();
    m_parts.push_back(Part{PartType::fixed_text, std::move(encoded), Modifier::none, "", "", ""});
  }

  // Only "?", "*" and "+" map to modifiers; a missing token means none.
  static Modifier to_modifier(const Token* token) {
    if (token == nullptr) return Modifier::none;
    if (token->value == "?") return Modifier::optional;
    if (token->value == "*") return Modifier::zero_or_more;
    if (token->value == "+") return Modifier::one_or_more;
    return Modifier::none;
  }

  void add_part(const std::string& prefix, const Token* name_token, const Token* regexp_or_wildcard,
                const std::string& suffix, const Token* modifier_token) {
    const Modifier modifier = to_modifier(modifier_token);
    // Example: "a{b}c" yields one fixed_text part "abc", since the braced text joins the
    // surrounding pending text.
    if (name_token == nullptr && regexp_or_wildcard == nullptr && modifier == Modifier::none) {
      m_pending_fixed += prefix;  // a plain "{text}" group merges with the text around it
      return;
    }
    flush_pending_fixed();
    // A modified group holding only text becomes its own fixed_text part: "{abc}?" gives "abc"
    // with the optional modifier, and "{}?" gives no part at all.
    if (name_token == nullptr && regexp_or_wildcard == nullptr) {
      if (prefix.empty()) return;
      m_parts.push_back(Part{PartType::fixed_text, m_encode(prefix), modifier, "", "", ""});
      return;
    }
    std::string regexp_value;
    // A bare name gets the segment wildcard; an explicitly written expression equal to ".*" or to
    // the segment wildcard is still reclassified below, with its value cleared.
    if (regexp_or_wildcard == nullptr) {
      regexp_value = m_segment_wildcard;
    } else if (regexp_or_wildcard->type == TokenType::asterisk) {
      regexp_value = k_full_wildcard_regexp;
    } else {
      regexp_value = regexp_or_wildcard->value;
    }
    PartType type = PartType::regexp;
    if (regexp_value == m_segment_wildcard) {
      type = PartType::segment_wildcard;
      regexp_value.clear();
    } else if (regexp_value == k_full_wildcard_regexp) {
      type = PartType::full_wildcard;
      regexp_value.clear();
    }
    // Only unnamed groups draw numbers: "(a)/:x/(b)" names its groups "0", "x" and "1".
    std::string name;
    if (name_token != nullptr) {
      name = name_token->value;
    } else {
      name = std::to_string(m_next_numeric_name++);
    }
    if (!m_names.insert(name).second) fail("duplicate group name '" + name + "'");
    // Prefix and suffix are encoded separately from the group's own value, which stays in
    // JavaScript regexp syntax.
    std::string encoded_prefix = m_encode(prefix);
    std::string encoded_suffix = m_encode(suffix);
    m_parts.push_back(Part{type, std::move(regexp_value), modifier, std::move(name),
                           std::move(encoded_prefix), std::move(encoded_suffix)});
  }

  std::vector<Token> m_tokens;
  const PatternOptions& m_options;
  const EncodingCallback& m_encode;
  std::string m_segment_wildcard;
  PartList m_parts;
  std::set<std::string> m_names;
  // Raw literal text not yet passed to m_encode.
  std::string m_pending_fixed;
  std::size_t m_index = 0;
  unsigned m_next_numeric_name = 0;
};

}  // namespace

PartList parse_pattern_string(std::string_view input, const PatternOptions& options,
                              const EncodingCallback& encode) {
  return PatternParser(input, options, encode).run();
}

}  // namespace fw::url_pattern_detail
