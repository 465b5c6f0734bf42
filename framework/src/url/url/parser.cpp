// The basic URL parser: one pass over the input with the standard's state machine.
// It runs over UTF-8 bytes; every byte the syntax cares about is ASCII, and the bytes of a
// non-ASCII code point are only ever copied or percent-encoded one by one.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "fw/url.hpp"
#include "fw/utf8.hpp"
#include "url/host.hpp"
#include "url/percent_encode.hpp"
#include "url/scheme.hpp"
#include "url/text.hpp"

namespace fw {
namespace {

using namespace url_detail;
using State = UrlState;

// Returned by c() outside the input; bytes are read as unsigned char, so no byte can equal it.
constexpr int eof = -1;

// normalized_only accepts only forms like "C:"; otherwise "C|" also counts.
bool is_windows_drive_letter(std::string_view text, bool normalized_only = false) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || (!normalized_only && text[1] == '|'));
}

// "c:/x" and "c:" qualify, "c:x" does not.
bool starts_with_windows_drive_letter(std::string_view text) {
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

// Only a is lower-cased, so b must already be lower case, as every caller's literal is.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_ascii_lower(a[i]) != b[i]) return false;
  }
  return true;
}

bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

bool includes_credentials(const Url& url) { return !url.m_username.empty() || !url.m_password.empty(); }

// A file URL whose path is just a normalized drive letter keeps it, so ".." cannot climb above
// "C:".
void shorten_path(Url& url) {
  auto& path = url.m_path;
  if (url.m_scheme == "file" && path.size() == 1 && is_windows_drive_letter(path[0], true)) return;
  if (!path.empty()) path.pop_back();
}

// Leading and trailing C0 controls and spaces go, and so does every tab and newline.
std::string_view clean_input(std::string_view input, bool trim, std::string& storage) {
  // Trimming applies only to whole-URL parsing. Copying into storage happens only when a tab or
  // newline is present, so the result may point into either input or storage, and storage must
  // outlive it.
  if (trim) {
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  }
  const auto tab_or_newline = [](char c) { return c == '\t' || c == '\n' || c == '\r'; };
  const auto first = std::find_if(input.begin(), input.end(), tab_or_newline);
  if (first == input.end()) return input;
  storage.clear();
  for (const char c : input) {
    if (!tab_or_newline(c)) storage.push_back(c);
  }
  return storage;
}

// next moves on to the following byte, done ends the parse with success, and failure ends it
// without.
enum class Step { next, done, failure };

// Runs the state machine over cleaned input, writing straight into the caller's Url; m_pointer is
// the byte index, and m_buffer collects a scheme, userinfo, host, port or path segment until its
// end is seen. With a state override it starts in that state, and several states return done or
// failure early instead of moving on to later components.
class Parser {
 public:
  // m_special comes from the URL's current scheme, which matters for overrides that start past the
  // scheme state.
  Parser(std::string_view input, Url& url, const Url* base, std::optional<State> state_override)
      : m_input(input), m_url(url), m_base(base), m_override(state_override),
        m_state(state_override.value_or(State::scheme_start)), m_special(is_special_scheme(url.m_scheme)) {}

  bool run() {
    for (;;) {
      const Step step = run_state();
      if (step == Step::failure) return false;
      if (step == Step::done) return true;
      // The end position is visited once, with c() giving eof, before the loop stops: for "a" the
      // states see pointer 0 and then 1.
      if (m_pointer >= size()) return true;
      ++m_pointer;
    }
  }

 private:
  std::string_view m_input;
  Url& m_url;
  const Url* m_base;
  std::optional<State> m_override;
  State m_state;
  // Signed because states step back one byte to have it reread, which can take the pointer to -1
  // before run() moves it on.
  std::ptrdiff_t m_pointer = 0;
  std::string m_buffer;
  // Set at the first "@", so a later one is kept as data in the userinfo.
  bool m_at_sign_seen = false;
  // Colons between "[" and "]" belong to an IPv6 address and do not start a port.
  bool m_inside_brackets = false;
  // Set at the first ":" of the userinfo; bytes after it go to the password.
  bool m_password_token_seen = false;
  bool m_special = false;  // the scheme's, looked up once per change rather than per byte

  [[nodiscard]] std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(m_input.size()); }
  [[nodiscard]] int c() const {
    return m_pointer >= 0 && m_pointer < size() ? static_cast<unsigned char>(m_input[static_cast<std::size_t>(m_pointer)])
                                                : eof;
  }
  // The text after the pointer, for looking ahead; from_pointer also includes the current byte.
  [[nodiscard]] std::string_view remaining() const {
    const auto start = static_cast<std::size_t>(m_pointer + 1);
    return start < m_input.size() ? m_input.substr(start) : std::string_view{};
  }
  [[nodiscard]] std::string_view from_pointer() const {
    const auto start = static_cast<std::size_t>(m_pointer);
    return start < m_input.size() ? m_input.substr(start) : std::string_view{};
  }
  [[nodiscard]] bool special() const { return m_special; }
  // Every scheme change inside the parser goes through here, so m_special stays in step with it.
  void set_scheme(std::string scheme) {
    m_url.m_scheme = std::move(scheme);
    m_special = is_special_scheme(m_url.m_scheme);
  }
  [[nodiscard]] bool base_is_file() const { return m_base != nullptr && m_base->m_scheme == "file"; }
  // Backslash ends a component only in special schemes.
  [[nodiscard]] bool ends_component(int ch) const {
    return ch == eof || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\');
  }

  // Appends the byte at the pointer, encoded as needed. When it needs no encoding, the bytes after
  // it that need none either are copied with it in one go, and the pointer moves onto the last of
  // them. A run cannot swallow the end of its component: "?" and "#" are in the path set, "#" is in
  // the query sets, a fragment runs to the end, and slashes stop a path run.
  void append_run(std::string& out, EncodeSet set, bool stop_at_slash) {
    const auto byte_at = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(m_input[static_cast<std::size_t>(i)]); };
    const auto plain = [&](unsigned char b) {
      return !in_encode_set(b, set) && !(stop_at_slash && (b == '/' || (special() && b == '\\')));
    };
    if (!plain(byte_at(m_pointer))) {
      append_encoded(out, byte_at(m_pointer), set);
      return;
    }
    std::ptrdiff_t end = m_pointer + 1;
    while (end < size() && plain(byte_at(end))) ++end;
    out.append(m_input.substr(static_cast<std::size_t>(m_pointer), static_cast<std::size_t>(end - m_pointer)));
    // The pointer rests on the last copied byte because run() advances it once more.
    m_pointer = end - 1;
  }

  // host and hostname share one state; host_state tells them apart through m_override.
  Step run_state() {
    switch (m_state) {
      case State::scheme_start: return scheme_start_state();
      case State::scheme: return scheme_state();
      case State::no_scheme: return no_scheme_state();
      case State::special_relative_or_authority: return special_relative_or_authority_state();
      case State::path_or_authority: return path_or_authority_state();
      case State::relative: return relative_state();
      case State::relative_slash: return relative_slash_state();
      case State::special_authority_slashes: return special_authority_slashes_state();
      case State::special_authority_ignore_slashes: return special_authority_ignore_slashes_state();
      case State::authority: return authority_state();
      case State::host:
      case State::hostname: return host_state();
      case State::port: return port_state();
      case State::file: return file_state();
      case State::file_slash: return file_slash_state();
      case State::file_host: return file_host_state();
      case State::path_start: return path_start_state();
      case State::path: return path_state();
      case State::opaque_path: return opaque_path_state();
      case State::query: return query_state();
      case State::fragment: return fragment_state();
    }
    return Step::failure;
  }

  Step scheme_start_state() {
    if (is_ascii_alpha(c())) {
      m_buffer.push_back(to_ascii_lower(static_cast<char>(c())));
      m_state = State::scheme;
    } else if (!m_override) {
      m_state = State::no_scheme;
      --m_pointer;
    } else {
      return Step::failure;
    }
    return Step::next;
  }

  Step scheme_state() {
    const int ch = c();
    if (is_ascii_alphanumeric(ch) || ch == '+' || ch == '-' || ch == '.') {
      m_buffer.push_back(to_ascii_lower(static_cast<char>(ch)));
      return Step::next;
    }
    // Not a scheme after all: the buffer is dropped and parsing restarts from byte 0 in no_scheme,
    // since run() moves -1 on to 0.
    if (ch != ':') {
      if (m_override) return Step::failure;
      m_buffer.clear();
      m_state = State::no_scheme;
      m_pointer = -1;
      return Step::next;
    }
    if (m_override) {
      // A setter may not switch between special and non-special, turn a URL with credentials or a
      // port into file, or change a file URL whose host is empty; these return done with the
      // scheme untouched.
      if (special() != is_special_scheme(m_buffer)) return Step::done;
      if ((includes_credentials(m_url) || m_url.m_port) && m_buffer == "file") return Step::done;
      if (m_url.m_scheme == "file" && m_url.m_host && m_url.m_host->empty()) return Step::done;
    }
    set_scheme(std::move(m_buffer));
    m_buffer.clear();
    if (m_override) {
      if (m_url.m_port && m_url.m_port == default_port(m_url.m_scheme)) m_url.m_port.reset();
      return Step::done;
    }
    if (m_url.m_scheme == "file") {
      m_state = State::file;
    } else if (special() && m_base != nullptr && m_base->m_scheme == m_url.m_scheme) {
      m_state = State::special_relative_or_authority;
    } else if (special()) {
      m_state = State::special_authority_slashes;
    } else if (remaining().starts_with('/')) {
      m_state = State::path_or_authority;
      ++m_pointer;
    } else {
      m_url.m_path.assign(1, std::string());
      m_url.m_opaque_path = true;
      m_state = State::opaque_path;
    }
    return Step::next;
  }

  Step no_scheme_state() {
    // A relative reference needs a base, and against a base with an opaque path only a fragment
    // such as "#x" works.
    if (m_base == nullptr || (m_base->m_opaque_path && c() != '#')) return Step::failure;
    if (m_base->m_opaque_path) {
      set_scheme(m_base->m_scheme);
      m_url.m_path = m_base->m_path;
      m_url.m_opaque_path = true;
      m_url.m_query = m_base->m_query;
      m_url.m_fragment.emplace();
      m_state = State::fragment;
    } else {
      m_state = m_base->m_scheme != "file" ? State::relative : State::file;
      --m_pointer;
    }
    return Step::next;
  }

  Step special_relative_or_authority_state() {
    // "//" introduces a new authority; anything else resolves against the base, with the byte
    // reread.
    if (c() == '/' && remaining().starts_with('/')) {
      m_state = State::special_authority_ignore_slashes;
      ++m_pointer;
    } else {
      m_state = State::relative;
      --m_pointer;
    }
    return Step::next;
  }

  Step path_or_authority_state() {
    if (c() == '/') {
      m_state = State::authority;
    } else {
      m_state = State::path;
      --m_pointer;
    }
    return Step::next;
  }

  void copy_authority_from_base() {
    m_url.m_username = m_base->m_username;
    m_url.m_password = m_base->m_password;
    m_url.m_host = m_base->m_host;
    m_url.m_port = m_base->m_port;
  }

  Step relative_state() {
    if (m_base == nullptr) return Step::failure;  // only reachable so by a caller's state override
    set_scheme(m_base->m_scheme);
    const int ch = c();
    if (ch == '/' || (special() && ch == '\\')) {
      m_state = State::relative_slash;
      return Step::next;
    }
    copy_authority_from_base();
    continue_from_base_path(ch, [this] { shorten_path(m_url); });
    return Step::next;
  }

  // Takes the base's path and query. "?" or "#" then start a new query or fragment; any other
  // code point drops the query and is read again in the path, once `cut_path` has cut it.
  template <typename CutPath>
  void continue_from_base_path(int ch, CutPath cut_path) {
    // An empty reference keeps the base's path and query unchanged.
    m_url.m_path = m_base->m_path;
    m_url.m_query = m_base->m_query;
    if (!begin_query_or_fragment(ch) && ch != eof) {
      m_url.m_query.reset();
      cut_path();
      m_state = State::path;
      --m_pointer;
    }
  }

  // "?" begins the query and "#" the fragment; false for any other code point.
  bool begin_query_or_fragment(int ch) {
    if (ch == '?') {
      m_url.m_query.emplace();
      m_state = State::query;
    } else if (ch == '#') {
      m_url.m_fragment.emplace();
      m_state = State::fragment;
    } else {
      return false;
    }
    return true;
  }

  Step relative_slash_state() {
    if (m_base == nullptr) return Step::failure;  // as in relative_state
    // Reached after one slash: a second one begins a new authority, otherwise "/x" keeps the
    // base's authority and the byte is reread as the start of an absolute path.
    const int ch = c();
    if (special() && (ch == '/' || ch == '\\')) {
      m_state = State::special_authority_ignore_slashes;
    } else if (ch == '/') {
      m_state = State::authority;
    } else {
      copy_authority_from_base();
      m_state = State::path;
      --m_pointer;
    }
    return Step::next;
  }

  Step special_authority_slashes_state() {
    // Missing slashes are tolerated: "http:h" still reaches the authority, with "h" reread there.
    if (c() == '/' && remaining().starts_with('/')) {
      ++m_pointer;
    } else {
      --m_pointer;
    }
    m_state = State::special_authority_ignore_slashes;
    return Step::next;
  }

  Step special_authority_ignore_slashes_state() {
    // Any number of slashes and backslashes after the scheme are skipped.
    if (c() != '/' && c() != '\\') {
      m_state = State::authority;
      --m_pointer;
    }
    return Step::next;
  }

  Step authority_state() {
    const int ch = c();
    if (ch == '@') {
      // A second "@" means the first was data: "%40" is put before the bytes read since, and they
      // join the same username or password.
      if (m_at_sign_seen) m_buffer.insert(0, "%40");
      m_at_sign_seen = true;
      // The first colon of the userinfo, across all at-signs, splits username from password and is
      // not stored.
      for (const char code_unit : m_buffer) {
        if (code_unit == ':' && !m_password_token_seen) {
          m_password_token_seen = true;
          continue;
        }
        auto& target = m_password_token_seen ? m_url.m_password : m_url.m_username;
        append_encoded(target, static_cast<unsigned char>(code_unit), EncodeSet::userinfo);
      }
      m_buffer.clear();
    } else if (ends_component(ch)) {
      if (m_at_sign_seen && m_buffer.empty()) return Step::failure;
      // Rewinds over the buffered bytes so the host state rereads everything after the last "@";
      // the +1 offsets run()'s increment.
      m_pointer -= static_cast<std::ptrdiff_t>(m_buffer.size()) + 1;
      m_buffer.clear();
      m_state = State::host;
    } else {
      m_buffer.push_back(static_cast<char>(ch));
    }
    return Step::next;
  }

  Step host_state() {
    const int ch = c();
    // Setting the host of a file URL follows the file-host rules, such as storing "localhost" as
    // an empty host.
    if (m_override && m_url.m_scheme == "file") {
      --m_pointer;
      m_state = State::file_host;
    } else if (ch == ':' && !m_inside_brackets) {
      if (m_buffer.empty()) return Step::failure;
      // A hostname setter may not set a port, so "a:1" is refused there.
      if (m_override == State::hostname) return Step::failure;
      auto host = parse_host(m_buffer, !special());
      if (!host) return Step::failure;
      m_url.m_host = std::move(host);
      m_buffer.clear();
      m_state = State::port;
    } else if (ends_component(ch)) {
      --m_pointer;
      // Special schemes need a non-empty host, and a setter cannot empty the host while
      // credentials or a port remain.
      if (special() && m_buffer.empty()) return Step::failure;
      if (m_override && m_buffer.empty() && (includes_credentials(m_url) || m_url.m_port)) return Step::failure;
      auto host = parse_host(m_buffer, !special());
      if (!host) return Step::failure;
      m_url.m_host = std::move(host);
      m_buffer.clear();
      m_state = State::path_start;
      if (m_override) return Step::done;
    } else {
      if (ch == '[') m_inside_brackets = true;
      if (ch == ']') m_inside_brackets = false;
      m_buffer.push_back(static_cast<char>(ch));
    }
    return Step::next;
  }

  Step port_state() {
    const int ch = c();
    if (is_ascii_digit(ch)) {
      m_buffer.push_back(static_cast<char>(ch));
      return Step::next;
    }
    // Whole-URL parsing fails on a stray byte, as in "1a/"; a setter stops at it, so "8080abc"
    // sets 8080.
    if (!ends_component(ch) && !m_override) return Step::failure;
    if (!m_buffer.empty()) {
      std::uint32_t port = 0;
      for (const char digit : m_buffer) {
        port = port * 10 + static_cast<std::uint32_t>(digit - '0');
        // Checked digit by digit, so "65536" fails before the value can grow large.
        if (port > 0xFFFF) return Step::failure;
      }
      if (default_port(m_url.m_scheme) == port) {
        m_url.m_port.reset();
      } else {
        m_url.m_port = static_cast<std::uint16_t>(port);
      }
      m_buffer.clear();
      if (m_override) return Step::done;
    }
    // A setter that found no digits, as with "abc", fails.
    if (m_override) return Step::failure;
    m_state = State::path_start;
    --m_pointer;
    return Step::next;
  }

  Step file_state() {
    set_scheme("file");
    // The host starts empty here and is replaced only if one is read or copied from the base.
    m_url.m_host.emplace();
    const int ch = c();
    if (ch == '/' || ch == '\\') {
      m_state = State::file_slash;
    } else if (base_is_file()) {
      m_url.m_host = m_base->m_host;
      // The base path is cut by one segment, or cleared when the reference itself starts with a
      // drive letter, as in "C:/x".
      continue_from_base_path(ch, [this] {
        if (!starts_with_windows_drive_letter(from_pointer())) {
          shorten_path(m_url);
        } else {
          m_url.m_path.clear();
        }
      });
    } else {
      m_state = State::path;
      --m_pointer;
    }
    return Step::next;
  }

  Step file_slash_state() {
    const int ch = c();
    if (ch == '/' || ch == '\\') {
      m_state = State::file_host;
      return Step::next;
    }
    if (base_is_file()) {
      m_url.m_host = m_base->m_host;
      if (!starts_with_windows_drive_letter(from_pointer()) && !m_base->m_path.empty() &&
          is_windows_drive_letter(m_base->m_path[0], true)) {
        m_url.m_path.push_back(m_base->m_path[0]);
      }
    }
    m_state = State::path;
    --m_pointer;
    return Step::next;
  }

  Step file_host_state() {
    const int ch = c();
    if (!(ch == eof || ch == '/' || ch == '\\' || ch == '?' || ch == '#')) {
      m_buffer.push_back(static_cast<char>(ch));
      return Step::next;
    }
    --m_pointer;
    if (!m_override && is_windows_drive_letter(m_buffer)) {
      // The buffer is kept: the path state takes it as the drive letter.
      m_state = State::path;
    } else if (m_buffer.empty()) {
      m_url.m_host.emplace();
      if (m_override) return Step::done;
      m_state = State::path_start;
    } else {
      auto host = parse_host(m_buffer, !special());
      if (!host) return Step::failure;
      // "localhost" is stored as an empty host.
      if (*host == "localhost") host->clear();
      m_url.m_host = std::move(host);
      if (m_override) return Step::done;
      m_buffer.clear();
      m_state = State::path_start;
    }
    return Step::next;
  }

  Step path_start_state() {
    const int ch = c();
    if (special()) {
      m_state = State::path;
      // A leading slash or backslash is consumed; any other byte is reread as the start of the
      // first segment.
      if (ch != '/' && ch != '\\') --m_pointer;
    } else if (!m_override && (ch == '?' || ch == '#')) {
      begin_query_or_fragment(ch);
    } else if (ch != eof) {
      m_state = State::path;
      if (ch != '/') --m_pointer;
    } else if (m_override && !m_url.m_host) {
      m_url.m_path.emplace_back();
    }
    return Step::next;
  }

  Step path_state() {
    const int ch = c();
    const bool slash = ch == '/' || (special() && ch == '\\');
    // Within a segment, and for a setter also across "?" and "#", bytes are appended; the segment
    // ends at a slash or eof.
    if (!(ch == eof || slash || (!m_override && (ch == '?' || ch == '#')))) {
      append_run(m_buffer, EncodeSet::path, true);
      return Step::next;
    }
    if (is_double_dot_segment(m_buffer)) {
      shorten_path(m_url);
      // ".." or "." at the end adds an empty segment, so "/a/b/.." becomes [a, ""] and serializes
      // with a trailing slash.
      if (!slash) m_url.m_path.emplace_back();
    } else if (is_single_dot_segment(m_buffer)) {
      if (!slash) m_url.m_path.emplace_back();
    } else {
      if (m_url.m_scheme == "file" && m_url.m_path.empty() && is_windows_drive_letter(m_buffer)) {
        // "C|" as the first segment of a file path is normalized to "C:".
        m_buffer[1] = ':';
      }
      m_url.m_path.push_back(std::move(m_buffer));
    }
    m_buffer.clear();
    // Only a whole-URL parse reaches this with "?" or "#"; otherwise the call returns false and
    // the state stays path.
    begin_query_or_fragment(ch);
    return Step::next;
  }

  Step opaque_path_state() {
    const int ch = c();
    auto& path = m_url.m_path.back();
    if (begin_query_or_fragment(ch)) return Step::next;
    if (ch == ' ') {
      // A space before "?" or "#" is encoded so that dropping those later cannot leave it trailing.
      const auto rest = remaining();
      path += rest.starts_with('?') || rest.starts_with('#') ? "%20" : " ";
    } else if (ch != eof) {
      append_encoded(path, static_cast<unsigned char>(ch), EncodeSet::c0_control);
    }
    return Step::next;
  }

  Step query_state() {
    const int ch = c();
    // For a setter "#" is query data rather than the start of a fragment.
    if ((!m_override && ch == '#') || ch == eof) {
      if (ch == '#') {
        m_url.m_fragment.emplace();
        m_state = State::fragment;
      }
    } else {
      // The encode set depends on whether the scheme is special.
      append_run(*m_url.m_query, special() ? EncodeSet::special_query : EncodeSet::query, false);
    }
    return Step::next;
  }

  Step fragment_state() {
    if (c() != eof) append_run(*m_url.m_fragment, EncodeSet::fragment, false);
    return Step::next;
  }
};

}  // namespace

std::optional<Url> parse_url(std::string_view input, const Url* base) {
  std::string well_formed;
  std::string storage;
  // Input goes through utf8::to_well_formed and is then trimmed; both buffers must outlive the
  // view the parser reads.
  const std::string_view cleaned = clean_input(utf8::to_well_formed(input, well_formed), true, storage);
  Url url;
  // A fresh Url is filled, so a failure returns nullopt and nothing half-parsed escapes.
  if (!Parser(cleaned, url, base, std::nullopt).run()) return std::nullopt;
  return url;
}

bool parse_url_with_state_override(std::string_view input, Url& url, UrlState state_override) {
  // The states that write into a component expect it to exist already.
  if (state_override == UrlState::query && !url.m_query) url.m_query.emplace();
  if (state_override == UrlState::fragment && !url.m_fragment) url.m_fragment.emplace();
  if (state_override == UrlState::opaque_path && url.m_path.empty()) url.m_path.emplace_back();
  std::string well_formed;
  std::string storage;
  // Setters do not trim, though tabs and newlines are still removed.
  const std::string_view cleaned = clean_input(utf8::to_well_formed(input, well_formed), false, storage);
  // No base is given, so the states that need one fail if reached.
  return Parser(cleaned, url, nullptr, state_override).run();
}

}  // namespace fw
