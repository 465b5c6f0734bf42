/*
 * A recursive-descent parser that reads a JavaScript regular expression and writes equivalent
 * PCRE2 text as it goes. run first numbers every named group, then parses alternatives, terms,
 * atoms and quantifiers. Every literal character becomes a hex escape, and group names are renamed
 * g0, g1 and so on from a counter kept by the caller. Character classes are parsed into ClassItems
 * with a bracket form and a stand-alone form. They are then assembled into a bracket class or, for
 * set operations, strings and negations, into lookahead combinations. Any syntax error throws
 * through fail.
 */
#include "url_pattern/js_regex.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "fw/utf8.hpp"
#include "url_pattern/code_points.hpp"
#include "url_pattern/js_properties.hpp"
#include "url_pattern/pattern_error.hpp"

namespace fw::url_pattern_detail {
namespace {

// Any code point, newlines included, through the inline s flag; used to build negated classes.
constexpr std::string_view k_any = "(?s:.)";
// An empty negative lookahead, which always fails.
constexpr std::string_view k_never = "(?!)";
// JavaScript's \s: WhiteSpace and LineTerminator.
constexpr std::string_view k_space_items =
    "\\x{9}-\\x{d}\\x{20}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}"
    "\\x{3000}\\x{feff}";

// Digits are prepended from the lowest nibble. The do-while makes 0 give "\x{0}"; 0x2F gives
// "\x{2f}".
std::string hex_escape(char32_t cp) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), digits[cp & 0xF]);
    cp >>= 4;
  } while (cp != 0);
  return "\\x{" + hex + "}";
}

// One operand of a character class: `flat` fits inside [...] when not empty; `fragment` always
// stands alone.
struct ClassItem {
  std::string flat;
  std::string fragment;
  // Set when an operand can match something other than one code point. Such items are never merged
  // into brackets and forbid negation.
  bool strings = false;
  bool single = false;  // a single code point, usable as a range end
  char32_t code_point = 0;
};

ClassItem make_item(std::string flat, std::string fragment) {
  ClassItem item;
  item.flat = std::move(flat);
  item.fragment = std::move(fragment);
  return item;
}

// The characters that may be escaped to themselves outside a class.
bool is_syntax_character(char32_t c) {
  return std::u32string_view(U"^$\\.*+?()[]{}|").find(c) != std::u32string_view::npos;
}

class Translator {
 public:
  Translator(std::string_view source, unsigned& group_names)
      : m_src(source), m_group_names(group_names) {}

  // Names are numbered before parsing so \k<name> can refer forward. disjunction stops only at the
  // end or at ')', so leftover input means an unmatched ')'.
  TranslatedRegex run() {
    collect_group_names();
    std::string out = disjunction();
    if (!at_end()) error("unmatched ')'");
    return {std::move(out), m_captures};
  }

 private:
  [[noreturn]] static void error(const std::string& what) {
    fail("invalid regular expression: " + what);
  }

  // Groups and classes nest by recursion; PCRE2 refuses deeper nesting than this anyway.
  struct Nesting {
    // Each group, class and lookaround holds one of these. The depth is restored on exit,
    // including when an error throws.
    explicit Nesting(unsigned& depth) : m_depth(depth) {
      if (++m_depth > k_max_nesting) error("nested too deeply");
    }
    ~Nesting() { --m_depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    unsigned& m_depth;
  };
  static constexpr unsigned k_max_nesting = 200;

  bool at_end() const { return m_pos >= m_src.size(); }
  // Past the end this yields 0xFFFFFFFF, above every Unicode code point, so comparisons with
  // syntax characters fail there.
  char32_t peek(std::size_t ahead = 0) const {
    std::size_t pos = m_pos;
    for (std::size_t i = 0; i <= ahead; ++i) {
      if (pos >= m_src.size()) return 0xFFFFFFFF;
      const auto next = utf8::decode(m_src, pos);
      if (i == ahead) return next.code_point;
      pos += next.length;
    }
    return 0xFFFFFFFF;
  }
  char32_t take() {
    if (at_end()) error("unexpected end");
    const auto next = utf8::decode(m_src, m_pos);
    m_pos += next.length;
    return next.code_point;
  }
  bool eat(char32_t c) {
    if (peek() != c) return false;
    take();
    return true;
  }
  // A byte comparison, used only for ASCII openers such as "(?:".
  bool eat(std::string_view text) {
    if (m_src.substr(m_pos, text.size()) != text) return false;
    m_pos += text.size();
    return true;
  }

  // Names may be referenced before their group, so they are numbered up front.
  void collect_group_names() {
    // The bound keeps m_src[i + 3] in range. A backslash skips the next byte, so "\(?<" is no
    // group, and "(?<=" and "(?<!" are lookbehinds, not names.
    for (std::size_t i = 0; i + 3 < m_src.size(); ++i) {
      if (m_src[i] == '\\') {
        ++i;
        continue;
      }
      if (m_src.substr(i, 3) != "(?<" || m_src[i + 3] == '=' || m_src[i + 3] == '!') continue;
      const auto close = m_src.find('>', i + 3);
      if (close == std::string_view::npos) error("unterminated group name");
      const std::string name(m_src.substr(i + 3, close - i - 3));
      if (m_names.count(name) != 0) error("duplicate group name");
      // The counter belongs to the caller, so names stay distinct across every expression
      // translated with it.
      m_names[name] = "g" + std::to_string(m_group_names++);
    }
  }

  // Checks the identifier rules that collect_group_names skipped; the name ends at '>'.
  std::string group_name() {
    std::string name;
    bool first = true;
    while (!at_end() && peek() != U'>') {
      const char32_t c = take();
      if (first ? !is_identifier_start(c) : !is_identifier_part(c)) error("bad group name");
      append_utf8(name, c);
      first = false;
    }
    if (name.empty() || !eat(U'>')) error("bad group name");
    return name;
  }

  std::string disjunction() {
    std::string out = alternative();
    while (eat(U'|')) out += "|" + alternative();
    return out;
  }

  std::string alternative() {
    std::string out;
    while (!at_end() && peek() != U'|' && peek() != U')') out += term();
    return out;
  }

  std::string term() {
    const char32_t c = peek();
    if (c == U'^' || c == U'$') {
      take();
      return std::string(1, static_cast<char>(c));
    }
    if (c == U'\\' && (peek(1) == U'b' || peek(1) == U'B')) {
      take();
      return take() == U'b' ? "\\b" : "\\B";
    }
    // The opener is read back from the source just consumed. The result takes no quantifier.
    if (eat("(?=") || eat("(?!")) return lookaround(m_src.substr(m_pos - 3, 3));
    if (eat("(?<=") || eat("(?<!")) return lookaround(m_src.substr(m_pos - 4, 4));
    std::string out = atom();  // before the quantifier: the two calls read the source in order
    return out + quantifier();
  }

  std::string lookaround(std::string_view opener) {
    const Nesting nesting(m_depth);
    std::string out = std::string(opener) + disjunction();
    if (!eat(U')')) error("unterminated group");
    return out + ")";  // not quantifiable with the Unicode flags
  }

  std::string atom() {
    const char32_t c = take();
    switch (c) {
      case U'.':
        // JavaScript's '.' excludes line terminators, so it becomes this class.
        return "[^\\n\\r\\x{2028}\\x{2029}]";
      case U'\\':
        return atom_escape();
      case U'[':
        return character_class();
      case U'(':
        return group();
      case U'*':
      case U'+':
      case U'?':
      case U'{':
        error("nothing to repeat");
      case U')':
      case U']':
      case U'}':
      case U'|':
        error("lone syntax character");
      default:
        // Every other code point becomes a hex escape, so no literal character carries PCRE2
        // meaning; '/' becomes "\x{2f}".
        return hex_escape(c);
    }
  }

  std::string group() {
    const Nesting nesting(m_depth);
    std::string out;
    if (eat("?:")) {
      out = "(?:";
    } else if (eat("?<")) {
      // The name was numbered in collect_group_names; the output uses the generated name.
      out = "(?<" + m_names.at(group_name()) + ">";
      // Plain and named groups both count, and the total is returned so the caller can shift later
      // capture numbers.
      ++m_captures;
    } else if (peek() == U'?') {
      error("unsupported group");
    } else {
      out = "(";
      ++m_captures;
    }
    out += disjunction();
    if (!eat(U')')) error("unterminated group");
    return out + ")";
  }

  bool digits(unsigned long& value) {
    const auto start = m_pos;
    value = 0;
    while (!at_end() && is_ascii_digit(peek())) {
      value = value * 10 + (take() - U'0');
      if (value > 1000000) value = 1000000;  // saturate; PCRE2 rejects large bounds anyway
    }
    return m_pos != start;
  }

  std::string quantifier() {
    std::string out;
    const char32_t c = peek();
    if (c == U'*' || c == U'+' || c == U'?') {
      out = std::string(1, static_cast<char>(take()));
    } else if (c == U'{') {
      take();
      unsigned long min = 0;
      unsigned long max = 0;
      if (!digits(min)) error("incomplete quantifier");
      out = "{" + std::to_string(min);
      if (eat(U',')) {
        out += ",";
        if (digits(max)) {
          // "{3,}" has no upper bound; "{5,2}" is rejected.
          if (max < min) error("numbers out of order in quantifier");
          out += std::to_string(max);
        }
      }
      if (!eat(U'}')) error("incomplete quantifier");
      out += "}";
    } else {
      return out;
    }
    // A trailing '?' makes the quantifier lazy.
    if (eat(U'?')) out += "?";
    return out;
  }

  // Reads exactly count digits; take throws at the end of input.
  char32_t hex_digits(std::size_t count) {
    char32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char32_t d = take();
      value <<= 4;
      if (d >= U'0' && d <= U'9') {
        value |= d - U'0';
      } else if (d >= U'a' && d <= U'f') {
        value |= d - U'a' + 10;
      } else if (d >= U'A' && d <= U'F') {
        value |= d - U'A' + 10;
      } else {
        error("bad hexadecimal escape");
      }
    }
    return value;
  }

  char32_t unicode_escape() {
    if (eat(U'{')) {
      char32_t value = 0;
      std::size_t count = 0;
      while (!eat(U'}')) {
        value = (value << 4) | hex_digits(1);
        if (++count > 8 || value > 0x10FFFF) error("code point out of range");
      }
      if (count == 0) error("bad unicode escape");
      return value;
    }
    const char32_t lead = hex_digits(4);
    if (lead >= 0xD800 && lead <= 0xDBFF && m_src.substr(m_pos, 2) == "\\u") {
      const auto saved = m_pos;
      m_pos += 2;
      const char32_t trail = hex_digits(4);
      if (trail >= 0xDC00 && trail <= 0xDFFF)
        return 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00);
      m_pos = saved;
    }
    return lead;
  }

  // CharacterEscape after the backslash; `in_class` admits the class-only forms.
  char32_t character_escape(char32_t c, bool in_class) {
    switch (c) {
      case U'f':
        return 0x0C;
      case U'n':
        return 0x0A;
      case U'r':
        return 0x0D;
      case U't':
        return 0x09;
      case U'v':
        return 0x0B;
      case U'c': {
        const char32_t letter = take();
        if (!((letter >= U'a' && letter <= U'z') || (letter >= U'A' && letter <= U'Z')))
          error("bad control escape");
        // Upper and lower case give the same control code: 'J' (0x4A) and 'j' (0x6A) both give 10.
        return letter % 32;
      }
      case U'0':
        // "\0" followed by a digit would be an octal escape, which is rejected.
        if (is_ascii_digit(peek())) error("bad octal escape");
        return 0;
      case U'x':
        return hex_digits(2);
      case U'u':
        return unicode_escape();
      case U'b':
        // Inside a class \b is backspace. Outside one, term has already handled \b as a word
        // boundary.
        if (in_class) return 0x08;
        break;
      default:
        break;
    }
    // Identity escapes allow the syntax characters and '/'; inside a class, the punctuators below
    // are also allowed.
    if (is_syntax_character(c) || c == U'/') return c;
    if (in_class && std::u32string_view(U"&-!#%,:;<=>@`~").find(c) != std::u32string_view::npos)
      return c;
    error("invalid escape");
  }

  // A lone surrogate can never occur in UTF-8 text: it matches nothing.
  static std::string literal(char32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) return std::string(k_never);
    return hex_escape(cp);
  }

  std::string atom_escape() {
    const char32_t c = take();
    // A numeric backreference, capped at 100000, written as \g{n}.
    if (c >= U'1' && c <= U'9') {
      unsigned long number = c - U'0';
      while (!at_end() && is_ascii_digit(peek()))
        number = std::min(number * 10 + (take() - U'0'), 100000UL);
      return "\\g{" + std::to_string(number) + "}";
    }
    if (c == U'k') {
      if (!eat(U'<')) error("bad named reference");
      const auto it = m_names.find(group_name());
      if (it == m_names.end()) error("unknown group name");
      // Refers to the generated name, matching what group() emitted.
      return "\\k<" + it->second + ">";
    }
    // Outside a class the stand-alone form is used.
    if (auto item = class_escape(c)) return item->fragment;
    return literal(character_escape(c, false));
  }

  // \d \D \s \S \w \W \p{..} \P{..}; nullopt for other escapes.
  std::optional<ClassItem> class_escape(char32_t c) {
    switch (c) {
      case U'd':
        return make_item("\\d", "\\d");
      case U'D':
        return make_item("\\D", "\\D");
      case U'w':
        return make_item("\\w", "\\w");
      case U'W':
        return make_item("\\W", "\\W");
      case U's':
        // \s can go inside brackets. \S cannot join a positive bracket list, so its flat form is
        // empty and it is used only stand-alone.
        return make_item(std::string(k_space_items), "[" + std::string(k_space_items) + "]");
      case U'S':
        return make_item("", "[^" + std::string(k_space_items) + "]");
      case U'p':
      case U'P': {
        if (!eat(U'{')) error("bad property escape");
        std::string body;
        while (!eat(U'}')) {
          if (at_end()) error("bad property escape");
          append_utf8(body, take());
        }
        const auto item = translate_property(body, c == U'P');
        if (!item) error("unknown property '" + body + "'");
        return make_item(item->flat, item->fragment);
      }
      default:
        return std::nullopt;
    }
  }

  std::string character_class() {
    const Nesting nesting(m_depth);
    // kind records which operator joins the operands. Union, intersection and subtraction cannot
    // mix, an operator needs a left operand, and an operator cannot follow a range.
    const bool negated = eat(U'^');
    std::vector<ClassItem> items;
    enum class Kind { unset, union_of, intersection, subtraction } kind = Kind::unset;
    bool last_was_range = false;
    while (!eat(U']')) {
      if (at_end()) error("unterminated character class");
      const auto two = m_src.substr(m_pos, 2);
      if (!items.empty() && (two == "&&" || two == "--")) {
        const Kind op = two == "&&" ? Kind::intersection : Kind::subtraction;
        if (kind == Kind::union_of || (kind != Kind::unset && kind != op) || last_was_range) {
          error("mixed class set operators");
        }
        kind = op;
        m_pos += 2;
        items.push_back(class_operand());
        continue;
      }
      if (kind == Kind::intersection || kind == Kind::subtraction)
        error("missing class set operator");
      ClassItem item = class_operand();
      last_was_range = false;
      // A range needs single code points at both ends and a '-' that is not "--". "[a-z]" gives
      // the bracket form "\x{61}-\x{7a}".
      if (item.single && peek() == U'-' && peek(1) != U'-') {
        take();
        const ClassItem end = class_operand();
        if (!end.single) error("bad class range");
        if (end.code_point < item.code_point) error("class range out of order");
        item.flat += "-" + end.flat;
        item.fragment = "[" + item.flat + "]";
        item.single = false;
        last_was_range = true;
      }
      // Once a second item is added plainly, the class is a union and a later "&&" or "--" is
      // rejected.
      if (!items.empty()) kind = Kind::union_of;
      items.push_back(std::move(item));
    }
    bool strings = false;
    for (const auto& item : items) strings = strings || item.strings;
    if (negated && strings) error("negated class with strings");
    std::string body;
    if (kind == Kind::intersection) {
      body = "(?:";
      // All but the last operand become lookaheads and the last one consumes: "[\p{L}&&\p{Lu}]"
      // gives "(?:(?=\p{L})\p{Lu})".
      for (std::size_t i = 0; i + 1 < items.size(); ++i) body += "(?=" + items[i].fragment + ")";
      body += items.back().fragment + ")";
    } else if (kind == Kind::subtraction) {
      body = "(?:";
      // The first operand consumes after negative lookaheads for every later operand.
      for (std::size_t i = 1; i < items.size(); ++i) body += "(?!" + items[i].fragment + ")";
      body += items.front().fragment + ")";
    } else {
      return union_class(items, negated);
    }
    // A negated set-operation class matches any one code point the body would not match.
    return negated ? "(?:(?!" + body + ")" + std::string(k_any) + ")" : body;
  }

  // Bracket-ready items merge into one bracket and the rest become alternatives. An empty "[]"
  // never matches, while "[^]" matches any code point. A negation with alternatives uses a
  // negative lookahead before k_any.
  static std::string union_class(const std::vector<ClassItem>& items, bool negated) {
    std::string flat;
    std::vector<std::string> others;
    for (const auto& item : items) {
      if (!item.flat.empty() && !item.strings) {
        flat += item.flat;
      } else {
        others.push_back(item.fragment);
      }
    }
    if (others.empty()) {
      if (flat.empty()) return std::string(negated ? k_any : k_never);
      return (negated ? "[^" : "[") + flat + "]";
    }
    // Longer strings first, as JavaScript tries them.
    std::string alternatives;
    for (const auto& other : others) alternatives += (alternatives.empty() ? "" : "|") + other;
    if (!flat.empty()) alternatives += "|[" + flat + "]";
    const std::string any_of = "(?:" + alternatives + ")";
    return negated ? "(?:(?!" + any_of + ")" + std::string(k_any) + ")" : any_of;
  }

  ClassItem class_operand() {
    const char32_t c = take();
    if (c == U'[') {
      // A nested class has only a stand-alone form, so it joins a union as an alternative.
      std::string nested = character_class();
      return make_item("", nested);
    }
    if (c == U'\\') {
      const char32_t e = take();
      if (auto item = class_escape(e)) return *item;
      if (e == U'q') return string_disjunction();
      return single(character_escape(e, true));
    }
    if (std::u32string_view(U"()[]{}/-|").find(c) != std::u32string_view::npos)
      error("unescaped class syntax character");
    // A doubled punctuator is reserved, since "&&" and "--" are already taken as operators.
    if (c == peek() &&
        std::u32string_view(U"&!#$%*+,.:;<=>?@^`~").find(c) != std::u32string_view::npos) {
      error("reserved double punctuator");
    }
    return single(c);
  }

  ClassItem string_disjunction() {
    if (!eat(U'{')) error("bad \\q escape");
    // Starts with one empty alternative, and each '|' opens another. lengths counts code points,
    // not bytes.
    std::vector<std::string> strings{""};
    std::vector<std::size_t> lengths{0};
    for (;;) {
      if (at_end()) error("unterminated \\q escape");
      const char32_t c = take();
      if (c == U'}') break;
      if (c == U'|') {
        strings.emplace_back();
        lengths.push_back(0);
        continue;
      }
      char32_t cp = c;
      if (c == U'\\') {
        cp = character_escape(take(), true);
      } else if (std::u32string_view(U"()[]{}/-|").find(c) != std::u32string_view::npos) {
        error("unescaped class syntax character");
      }
      strings.back() += literal(cp);
      ++lengths.back();
    }
    std::vector<std::size_t> order(strings.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Longer alternatives come first and equal lengths keep source order, so "\q{a|bc}" yields bc
    // before a.
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return lengths[a] > lengths[b]; });
    std::string alternatives;
    bool multi = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
      alternatives += (i == 0 ? "" : "|") + strings[order[i]];
      // An empty or multi-character alternative marks the item as matching strings.
      multi = multi || lengths[order[i]] != 1;
    }
    ClassItem item = make_item("", "(?:" + alternatives + ")");
    item.strings = multi;
    return item;
  }

  static ClassItem single(char32_t cp) {
    ClassItem item;
    // A surrogate gets no bracket form and cannot be a range end; its stand-alone form never
    // matches.
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    item.flat = surrogate ? "" : hex_escape(cp);
    item.fragment = literal(cp);
    item.single = !surrogate;
    item.code_point = cp;
    return item;
  }

  std::string_view m_src;
  std::size_t m_pos = 0;
  // The caller's counter, advanced once per named group and kept after this object is gone.
  unsigned& m_group_names;
  unsigned m_captures = 0;
  unsigned m_depth = 0;
  // Maps each source group name to its generated g<n> name.
  std::map<std::string, std::string> m_names;
};

}  // namespace

// Each call parses with a fresh Translator, and only the group name counter carries over.
TranslatedRegex translate_js_regex(std::string_view source, unsigned& group_names) {
  return Translator(source, group_names).run();
}

}  // namespace fw::url_pattern_detail
