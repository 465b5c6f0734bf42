// The URL API's getters and setters. Setters ignore input they cannot use, as the API's do.
#include <string>

#include "fw/url.hpp"
#include "fw/utf8.hpp"
#include "url/percent_encode.hpp"
#include "url/scheme.hpp"
#include "url/text.hpp"

namespace fw {
namespace {

// True when the URL has no host, an empty host or the file scheme; the username, password and port
// setters then leave the URL unchanged.
bool cannot_have_username_password_port(const Url& url) {
  return !url.m_host || url.m_host->empty() || url.m_scheme == "file";
}

std::string_view without_leading(std::string_view value, char c) {
  if (value.starts_with(c)) value.remove_prefix(1);
  return value;
}

}  // namespace

bool Url::is_special() const { return url_detail::is_special_scheme(m_scheme); }

std::string Url::protocol() const { return m_scheme + ":"; }

std::string Url::host() const {
  if (!m_host) return {};
  if (!m_port) return *m_host;
  return *m_host + ":" + std::to_string(*m_port);
}

std::string Url::hostname() const { return m_host.value_or(""); }

std::string Url::port() const { return m_port ? std::to_string(*m_port) : std::string(); }

// An empty query and an absent one both give an empty string.
std::string Url::search() const { return m_query && !m_query->empty() ? "?" + *m_query : std::string(); }

std::string Url::hash() const { return m_fragment && !m_fragment->empty() ? "#" + *m_fragment : std::string(); }

// Parses with no base; on failure the record is left exactly as it was.
bool Url::set_href(std::string_view value) {
  auto parsed = parse_url(value);
  if (!parsed) return false;
  *this = std::move(*parsed);
  return true;
}

void Url::set_protocol(std::string_view value) {
  std::string input(value);
  // The colon lets the scheme state finish, and with an override it stops there, so anything after
  // the scheme name is ignored.
  input.push_back(':');
  parse_url_with_state_override(input, *this, UrlState::scheme_start);
}

void Url::set_username(std::string_view value) {
  if (cannot_have_username_password_port(*this)) return;
  std::string storage;
  m_username = url_detail::percent_encode(utf8::to_well_formed(value, storage), url_detail::EncodeSet::userinfo);
}

void Url::set_password(std::string_view value) {
  if (cannot_have_username_password_port(*this)) return;
  std::string storage;
  m_password = url_detail::percent_encode(utf8::to_well_formed(value, storage), url_detail::EncodeSet::userinfo);
}

void Url::set_host(std::string_view value) {
  if (m_opaque_path) return;
  parse_url_with_state_override(value, *this, UrlState::host);
}

void Url::set_hostname(std::string_view value) {
  if (m_opaque_path) return;
  parse_url_with_state_override(value, *this, UrlState::hostname);
}

void Url::set_port(std::string_view value) {
  if (cannot_have_username_password_port(*this)) return;
  // An empty string clears the port directly, since the port state with an override fails when it
  // finds no digits.
  if (value.empty()) {
    m_port.reset();
    return;
  }
  parse_url_with_state_override(value, *this, UrlState::port);
}

void Url::set_pathname(std::string_view value) {
  if (m_opaque_path) return;
  // The old segments go first, so the parsed ones replace the path rather than extend it.
  m_path.clear();
  parse_url_with_state_override(value, *this, UrlState::path_start);
}

void Url::set_search(std::string_view value) {
  if (value.empty()) {
    m_query.reset();
    return;
  }
  // A fresh empty query is emplaced before parsing, since the query state appends to it.
  m_query.emplace();
  parse_url_with_state_override(without_leading(value, '?'), *this, UrlState::query);
}

void Url::set_hash(std::string_view value) {
  if (value.empty()) {
    m_fragment.reset();
    return;
  }
  // As for the query: the fragment is reset to empty, then filled from the value without its
  // leading "#".
  m_fragment.emplace();
  parse_url_with_state_override(without_leading(value, '#'), *this, UrlState::fragment);
}

std::optional<std::string> url_host(const Url& url) { return url.host_text(); }

}  // namespace fw
