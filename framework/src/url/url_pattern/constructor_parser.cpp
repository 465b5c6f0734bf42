#include "url_pattern/constructor_parser.hpp"

#include <vector>

#include "url_pattern/canonicalize.hpp"
#include "url_pattern/component.hpp"
#include "url_pattern/tokenizer.hpp"

namespace fw::url_pattern_detail {
namespace {

enum class State {
  init,
  protocol,
  authority,
  username,
  password,
  hostname,
  port,
  pathname,
  search,
  hash,
  done
};

class ConstructorParser {
 public:
  explicit ConstructorParser(std::string_view input)
      : m_input(input), m_tokens(tokenize(input, TokenizePolicy::lenient)) {}

  UrlPatternInit run() {
    while (m_token_index < m_tokens.size()) {
      m_token_increment = 1;
      if (m_tokens[m_token_index].type == TokenType::end) {
        if (m_state == State::init) {
          // The end was reached without any ":", so the whole input is relative. It is read again
          // from the start, and its first token decides the component: "#foo" becomes a hash and
          // "?q" a search.
          rewind();
          if (is_hash_prefix()) {
            change_state(State::hash, 1);
          } else if (is_search_prefix()) {
            change_state(State::search, 1);
          } else {
            change_state(State::pathname, 0);
          }
          m_token_index += m_token_increment;
          continue;
        }
        if (m_state == State::authority) {
          rewind_and_set_state(State::hostname);
          m_token_index += m_token_increment;
          continue;
        }
        change_state(State::done, 0);
        break;
      }
      // Tokens inside "{...}" never change state. The closing token does reach step(), so a "?" or
      // "#" right after the group can still be seen.
      if (m_tokens[m_token_index].type == TokenType::open) {
        ++m_group_depth;
        m_token_index += m_token_increment;
        continue;
      }
      if (m_group_depth > 0) {
        if (m_tokens[m_token_index].type == TokenType::close) {
          --m_group_depth;
        } else {
          m_token_index += m_token_increment;
          continue;
        }
      }
      step();
      m_token_index += m_token_increment;
    }
    // A hostname without a port leaves the port as "" instead of unset.
    if (m_result.hostname && !m_result.port) m_result.port = "";
    return m_result;
  }

 private:
  void step() {
    switch (m_state) {
      case State::init:
        // The text up to the ":" is read again from the start, this time as the protocol.
        if (is_protocol_suffix()) rewind_and_set_state(State::protocol);
        break;
      case State::protocol:
        if (is_protocol_suffix()) {
          compute_protocol_matches_special_scheme();
          State next = State::pathname;
          std::size_t skip = 1;
          // Skipping 3 tokens steps over ":" and both slashes. A special scheme written without
          // slashes, as in "http:host", still goes to the authority.
          if (next_is_authority_slashes()) {
            next = State::authority;
            skip = 3;
          } else if (m_protocol_matches_special_scheme) {
            next = State::authority;
          }
          change_state(next, skip);
        }
        break;
      case State::authority:
        // An "@" means the authority begins with credentials, so it is read again from its start
        // as the username.
        if (is_identity_terminator()) {
          rewind_and_set_state(State::username);
        } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
          rewind_and_set_state(State::hostname);
        }
        break;
      case State::username:
        if (is_password_prefix()) {
          change_state(State::password, 1);
        } else if (is_identity_terminator()) {
          change_state(State::hostname, 1);
        }
        break;
      case State::password:
        if (is_identity_terminator()) change_state(State::hostname, 1);
        break;
      case State::hostname:
        // Brackets are counted so that the ":" signs inside an IPv6 literal like "[::1]:8080" are
        // not taken for the port prefix.
        if (is_non_special_char(m_token_index, "[")) {
          ++m_ipv6_bracket_depth;
        } else if (is_non_special_char(m_token_index, "]")) {
          --m_ipv6_bracket_depth;
        } else if (is_port_prefix() && m_ipv6_bracket_depth == 0) {
          change_state(State::port, 1);
        } else {
          move_to_later_component(true);
        }
        break;
      case State::port:
        move_to_later_component(true);
        break;
      case State::pathname:
        move_to_later_component(false);
        break;
      case State::search:
        if (is_hash_prefix()) change_state(State::hash, 1);
        break;
      case State::hash:
      case State::done:
        break;
    }
  }

  // Moves on where the token starts a later component: the pathname (if it may start here),
  // the search or the hash.
  void move_to_later_component(bool pathname_may_start) {
    if (pathname_may_start && is_pathname_start()) {
      change_state(State::pathname, 0);
    } else if (is_search_prefix()) {
      change_state(State::search, 1);
    } else if (is_hash_prefix()) {
      change_state(State::hash, 1);
    }
  }

  std::optional<std::string>* slot(State state) {
    switch (state) {
      case State::protocol:
        return &m_result.protocol;
      case State::username:
        return &m_result.username;
      case State::password:
        return &m_result.password;
      case State::hostname:
        return &m_result.hostname;
      case State::port:
        return &m_result.port;
      case State::pathname:
        return &m_result.pathname;
      case State::search:
        return &m_result.search;
      case State::hash:
        return &m_result.hash;
      default:
        return nullptr;
    }
  }

  static bool one_of(State state, std::initializer_list<State> states) {
    for (const State s : states) {
      if (s == state) return true;
    }
    return false;
  }

  void change_state(State new_state, std::size_t skip) {
    // The init and done states have no slot, so nothing is stored when leaving them.
    if (auto* target = slot(m_state)) *target = make_component_string();
    if (m_state != State::init && new_state != State::done) {
      using S = State;
      // Jumping from before the host straight to a later component leaves the hostname as ""
      // instead of unset.
      if (one_of(m_state, {S::protocol, S::authority, S::username, S::password}) &&
          one_of(new_state, {S::port, S::pathname, S::search, S::hash}) && !m_result.hostname) {
        m_result.hostname = "";
      }
      if (one_of(m_state,
                 {S::protocol, S::authority, S::username, S::password, S::hostname, S::port}) &&
          one_of(new_state, {S::search, S::hash}) && !m_result.pathname) {
        // A search or hash reached without any path sets the pathname to "/" for special schemes
        // and to "" for others.
        m_result.pathname = m_protocol_matches_special_scheme ? "/" : "";
      }
      if (one_of(m_state, {S::protocol, S::authority, S::username, S::password, S::hostname,
                           S::port, S::pathname}) &&
          new_state == S::hash && !m_result.search) {
        m_result.search = "";
      }
    }
    m_state = new_state;
    // m_component_start is set after the skip, so prefixes such as ":" or "?" are left out of the
    // next component's text.
    m_token_index += skip;
    m_component_start = m_token_index;
    m_token_increment = 0;
  }

  void rewind() {
    m_token_index = m_component_start;
    m_token_increment = 0;
  }

  void rewind_and_set_state(State state) {
    rewind();
    m_state = state;
  }

  const Token& safe_token(std::size_t index) const {
    if (index < m_tokens.size()) return m_tokens[index];
    return m_tokens.back();  // always the end token
  }

  bool is_non_special_char(std::size_t index, std::string_view value) const {
    const Token& token = safe_token(index);
    if (token.value != value) return false;
    return token.type == TokenType::character || token.type == TokenType::escaped_char ||
           token.type == TokenType::invalid_char;
  }

  bool is_protocol_suffix() const { return is_non_special_char(m_token_index, ":"); }
  bool next_is_authority_slashes() const {
    return is_non_special_char(m_token_index + 1, "/") &&
           is_non_special_char(m_token_index + 2, "/");
  }
  bool is_identity_terminator() const { return is_non_special_char(m_token_index, "@"); }
  bool is_password_prefix() const { return is_non_special_char(m_token_index, ":"); }
  bool is_port_prefix() const { return is_non_special_char(m_token_index, ":"); }
  bool is_pathname_start() const { return is_non_special_char(m_token_index, "/"); }
  bool is_hash_prefix() const { return is_non_special_char(m_token_index, "#"); }

  bool is_search_prefix() const {
    if (is_non_special_char(m_token_index, "?")) return true;
    // Any other "?" token is a modifier; it starts the search only at the very beginning of the
    // input, or when it does not follow something it could modify.
    if (m_tokens[m_token_index].value != "?") return false;
    if (m_token_index == 0) return true;
    // A "?" right after a group is its modifier, not the start of the query.
    const TokenType previous = safe_token(m_token_index - 1).type;
    return previous != TokenType::name && previous != TokenType::regexp &&
           previous != TokenType::close && previous != TokenType::asterisk;
  }

  std::string make_component_string() const {
    // The text runs from where the start token begins in the input up to, but not including, the
    // current token.
    const std::size_t end = m_tokens[m_token_index].index;
    const std::size_t start = safe_token(m_component_start).index;
    if (end < start) return {};
    return std::string(m_input.substr(start, end - start));
  }

  void compute_protocol_matches_special_scheme() {
    // The protocol text is compiled as a pattern with the protocol callback, so an invalid
    // protocol throws PatternError here.
    const Component protocol =
        compile_component(make_component_string(), canonicalize_protocol, default_options());
    m_protocol_matches_special_scheme = protocol_component_matches_special_scheme(protocol);
  }

  std::string_view m_input;
  std::vector<Token> m_tokens;
  UrlPatternInit m_result;
  std::size_t m_component_start = 0;
  std::size_t m_token_index = 0;
  // This is 1 for a normal step forward, and 0 after change_state or rewind has already placed
  // m_token_index.
  std::size_t m_token_increment = 1;
  std::size_t m_group_depth = 0;
  int m_ipv6_bracket_depth = 0;
  bool m_protocol_matches_special_scheme = false;
  State m_state = State::init;
};

}  // namespace

UrlPatternInit parse_constructor_string(std::string_view input) {
  return ConstructorParser(input).run();
}

}  // namespace fw::url_pattern_detail
