#pragma once
// WHATWG URL Standard: the basic URL parser, the serializer and the URL API's getters and setters.
// Texts are UTF-8; ill-formed UTF-8 in input is read as U+FFFD. Every URL decision in the tree goes
// through this one parser.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

class Url {
 public:
  // The API getters, with the standard's punctuation: protocol() is "https:", search() "?q" or "".
  [[nodiscard]] std::string href() const;
  [[nodiscard]] std::string origin() const;
  [[nodiscard]] std::string protocol() const;
  [[nodiscard]] const std::string& username() const { return m_username; }
  [[nodiscard]] const std::string& password() const { return m_password; }
  [[nodiscard]] std::string host() const;
  [[nodiscard]] std::string hostname() const;
  [[nodiscard]] std::string port() const;
  [[nodiscard]] std::string pathname() const;
  [[nodiscard]] std::string search() const;
  [[nodiscard]] std::string hash() const;

  // Raw record fields: scheme without ":", host serialized (absent for mailto: and the like).
  // An IPv6 host is kept with its brackets, as it is serialized.
  [[nodiscard]] const std::string& scheme() const { return m_scheme; }
  [[nodiscard]] const std::optional<std::string>& host_text() const { return m_host; }
  [[nodiscard]] std::optional<std::uint16_t> port_number() const { return m_port; }
  [[nodiscard]] const std::optional<std::string>& query() const { return m_query; }
  [[nodiscard]] const std::optional<std::string>& fragment() const { return m_fragment; }
  [[nodiscard]] bool has_opaque_path() const { return m_opaque_path; }
  [[nodiscard]] bool is_special() const;

  // The API setters; like the standard's, they ignore input they cannot use.
  bool set_href(std::string_view value);
  void set_protocol(std::string_view value);
  void set_username(std::string_view value);
  void set_password(std::string_view value);
  void set_host(std::string_view value);
  void set_hostname(std::string_view value);
  void set_port(std::string_view value);
  void set_pathname(std::string_view value);
  void set_search(std::string_view value);
  void set_hash(std::string_view value);

  bool operator==(const Url& other) const { return href() == other.href(); }

  // Internal record, used by the parser.
  std::string m_scheme;
  std::string m_username;
  std::string m_password;
  std::optional<std::string> m_host;
  std::optional<std::uint16_t> m_port;
  std::vector<std::string> m_path;  // one entry holding the opaque path when m_opaque_path
  bool m_opaque_path = false;
  std::optional<std::string> m_query;
  std::optional<std::string> m_fragment;
};

// The basic URL parser without a state override; nullopt is failure.
std::optional<Url> parse_url(std::string_view input, const Url* base = nullptr);

// States of the basic URL parser. Those a setter starts in are the ones worth passing as an override.
enum class UrlState {
  scheme_start, scheme, no_scheme, special_relative_or_authority, path_or_authority, relative,
  relative_slash, special_authority_slashes, special_authority_ignore_slashes, authority, host,
  hostname, port, file, file_slash, file_host, path_start, path, opaque_path, query, fragment,
};

// The basic URL parser run on an existing record from a given state, as the API setters do.
// Returns false where the parser returns failure; the record may still have been changed in part.
bool parse_url_with_state_override(std::string_view input, Url& url, UrlState state_override);

// The URL's host as text, or nothing (mailto:, tel:, data: have none).
std::optional<std::string> url_host(const Url& url);

}  // namespace fw
