#include "url_pattern/canonicalize.hpp"

#include "fw/url.hpp"
#include "url_pattern/pattern_error.hpp"

namespace fw::url_pattern_detail {
namespace {

// Components are run through the URL parser on throw-away URLs: through the API setters where
// those do exactly the job, and from a state override where a failure has to be seen.
Url dummy(std::string_view text) {
  auto url = parse_url(text);
  if (!url) fail("URL parser rejected an internal address");
  return std::move(*url);
}

Url non_special_dummy() {
  return dummy("pattern://dummy.test/");
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" ||
         scheme == "ws" || scheme == "wss";
}

std::optional<std::string_view> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  return std::nullopt;
}

std::string canonicalize_protocol(std::string_view value) {
  if (value.empty()) return {};
  const auto url = parse_url(std::string(value) + "://dummy.test");
  if (!url) fail("invalid protocol '" + std::string(value) + "'");
  return url->scheme();
}

std::string canonicalize_username(std::string_view value) {
  if (value.empty()) return {};
  Url url = non_special_dummy();
  url.set_username(value);
  return url.username();
}

std::string canonicalize_password(std::string_view value) {
  if (value.empty()) return {};
  Url url = non_special_dummy();
  url.set_password(value);
  return url.password();
}

std::string canonicalize_hostname(std::string_view value) {
  if (value.empty()) return {};
  // A special scheme: host names get IDNA and "\\" ends them, as in the addresses they are matched
  // to.
  Url url = dummy("https://dummy.invalid/");
  if (!parse_url_with_state_override(value, url, UrlState::hostname)) {
    fail("invalid hostname '" + std::string(value) + "'");
  }
  return url.host_text().value_or("");
}

std::string canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  for (const char c : value) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '[' && c != ']' && c != ':')
      fail("invalid IPv6 hostname '" + std::string(value) + "'");
    result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return result;
}

std::string canonicalize_port(std::string_view value, std::optional<std::string_view> protocol) {
  if (value.empty()) return {};
  Url url;
  // The scheme lets the parser drop its default port.
  if (protocol) url.m_scheme = std::string(*protocol);
  if (!parse_url_with_state_override(value, url, UrlState::port)) {
    fail("invalid port '" + std::string(value) + "'");
  }
  const auto port = url.port_number();
  return port ? std::to_string(*port) : std::string();
}

std::string canonicalize_pathname(std::string_view value) {
  if (value.empty()) return {};
  // Pieces of a path: a fake first segment keeps the parser from adding a slash or eating a leading
  // dot.
  const bool leading_slash = value.front() == '/';
  std::string modified = leading_slash ? "" : "/-";
  modified += value;
  Url url = non_special_dummy();
  url.set_pathname(modified);
  std::string result = url.pathname();
  if (!leading_slash) result = result.size() >= 2 ? result.substr(2) : std::string();
  return result;
}

std::string canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return {};
  Url url;
  url.m_opaque_path = true;
  url.m_path.assign(1, std::string());
  if (!parse_url_with_state_override(value, url, UrlState::opaque_path)) {
    fail("invalid opaque path '" + std::string(value) + "'");
  }
  return url.pathname();
}

std::string canonicalize_search(std::string_view value) {
  if (value.empty()) return {};
  Url url = non_special_dummy();
  url.set_search("?" + std::string(value));  // the setter drops one leading "?"
  return url.query().value_or("");
}

std::string canonicalize_hash(std::string_view value) {
  if (value.empty()) return {};
  Url url = non_special_dummy();
  url.set_hash("#" + std::string(value));  // the setter drops one leading "#"
  return url.fragment().value_or("");
}

}  // namespace fw::url_pattern_detail
