/*
 * Turns host text into the serialized form the URL record keeps: bracketed text is parsed and
 * rewritten as IPv6, opaque hosts are checked and percent-encoded, and other hosts are
 * percent-decoded, made ASCII by parse_domain and, when they end in a number, reparsed as IPv4. A
 * nullopt result means the host is invalid.
 */
#include "url/host.hpp"

#include "fw/utf8.hpp"
#include "url/percent_encode.hpp"
#include "url/text.hpp"

namespace fw::url_detail {
namespace {

// Opaque hosts reject these bytes outright; all other bytes are handed to percent_encode.
bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
    case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
  for (const char c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
  }
  return percent_encode(input, EncodeSet::c0_control);
}

}  // namespace

std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    // A lone "[" or text without a closing "]" fails; the brackets are stripped for parsing and
    // put back around the canonical form.
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    std::string host = "[";
    host += serialize_ipv6(*address);
    host.push_back(']');
    return host;
  }
  if (is_opaque) return parse_opaque_host(input);

  std::string storage;
  // Decoding is skipped when there is no "%", and the raw input is used then.
  const std::string decoded = input.find('%') == std::string_view::npos ? std::string() : percent_decode(input);
  const std::string_view domain = decoded.empty() ? input : utf8::to_well_formed(decoded, storage);
  auto ascii_domain = parse_domain(domain);
  if (!ascii_domain) return std::nullopt;
  if (ends_in_a_number(*ascii_domain)) {
    const auto ipv4 = parse_ipv4(*ascii_domain);
    if (!ipv4) return std::nullopt;
    return serialize_ipv4(*ipv4);
  }
  return ascii_domain;
}

}  // namespace fw::url_detail
