/*
 * Builds a component set from defaults, an optional base URL and the caller's own fields. When a
 * base is given, apply_base copies base components in order. The order is protocol, username,
 * password, hostname, port, pathname, search, hash, and copying stops at the first component the
 * caller sets. The caller's fields are then applied over them. Each is stripped of its leading or
 * trailing marker, kept as text for a pattern or canonicalized for a URL. For a pattern, base
 * values are escaped so they match literally.
 */
#include "url_pattern/init.hpp"

#include "fw/url.hpp"
#include "url_pattern/canonicalize.hpp"
#include "url_pattern/escaping.hpp"
#include "url_pattern/pattern_error.hpp"

namespace fw::url_pattern_detail {
namespace {

std::string base_string(std::string_view input, InitType type) {
  return type == InitType::pattern ? escape_pattern_string(input) : std::string(input);
}

bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  // URL input counts as absolute only with a leading '/'. Pattern input also does so with "\/" or
  // "{/", an escaped or grouped slash.
  if (type == InitType::url || input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

std::string_view strip_prefix(std::string_view value, char c) {
  if (!value.empty() && value.front() == c) value.remove_prefix(1);
  return value;
}

std::string process_pathname(std::string_view value, std::string_view protocol, InitType type) {
  if (type == InitType::pattern) return std::string(value);
  // Special schemes, or an empty protocol, get hierarchical path canonicalization; every other
  // scheme gets opaque path canonicalization.
  if (is_special_scheme(protocol) || protocol.empty()) return canonicalize_pathname(value);
  return canonicalize_opaque_pathname(value);
}

void apply_base(const UrlPatternInit& init, InitType type, const Url& base,
                UrlPatternInit& result) {
  const bool has_protocol = init.protocol.has_value();
  const bool has_hostname = init.hostname.has_value();
  const bool has_port = init.port.has_value();
  if (!has_protocol) result.protocol = base_string(base.scheme(), type);
  // Username and password are never inherited by a pattern.
  if (type != InitType::pattern && !has_protocol && !has_hostname && !has_port && !init.username) {
    result.username = base_string(base.username(), type);
  }
  if (type != InitType::pattern && !has_protocol && !has_hostname && !has_port && !init.username &&
      !init.password) {
    result.password = base_string(base.password(), type);
  }
  // After the first component the caller sets, nothing later is inherited. With only search set,
  // protocol through pathname come from the base and hash keeps its default.
  if (has_protocol || has_hostname) return;
  result.hostname = base_string(base.host_text().value_or(""), type);
  if (has_port) return;
  const auto port = base.port_number();
  // A base with no port gives "", never the default value.
  result.port = port ? std::to_string(*port) : std::string();
  if (init.pathname) return;
  result.pathname = base_string(base.pathname(), type);
  if (init.search) return;
  result.search = base_string(base.query().value_or(""), type);
  if (init.hash) return;
  result.hash = base_string(base.fragment().value_or(""), type);
}

}  // namespace

UrlPatternInit process_init(const UrlPatternInit& init, InitType type,
                            const UrlPatternInit& defaults) {
  UrlPatternInit result = defaults;
  // The base URL is consumed here and never carried into the result.
  result.base_url.reset();
  std::optional<Url> base;
  if (init.base_url) {
    base = parse_url(*init.base_url);
    // fail throws, so an unparsable base never reaches apply_base.
    if (!base) fail("invalid base URL '" + *init.base_url + "'");
    apply_base(init, type, *base, result);
  }
  const bool is_pattern = type == InitType::pattern;
  if (init.protocol) {
    std::string_view stripped = *init.protocol;
    if (!stripped.empty() && stripped.back() == ':') stripped.remove_suffix(1);
    result.protocol = is_pattern ? std::string(stripped) : canonicalize_protocol(stripped);
  }
  if (init.username)
    result.username = is_pattern ? *init.username : canonicalize_username(*init.username);
  if (init.password)
    result.password = is_pattern ? *init.password : canonicalize_password(*init.password);
  if (init.hostname)
    result.hostname = is_pattern ? *init.hostname : canonicalize_hostname(*init.hostname);
  if (init.port) {
    // result.protocol already holds the caller's or the base's protocol, which is why protocol is
    // processed before port.
    result.port =
        is_pattern ? *init.port : canonicalize_port(*init.port, result.protocol.value_or(""));
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative path resolves against the base URL's directory.
    if (base && !base->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
      const std::string base_path = base_string(base->pathname(), type);
      const auto slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    // Runs after the join and uses the final protocol to choose the canonicalizer.
    result.pathname = process_pathname(pathname, result.protocol.value_or(""), type);
  }
  if (init.search) {
    const auto stripped = strip_prefix(*init.search, '?');
    result.search = is_pattern ? std::string(stripped) : canonicalize_search(stripped);
  }
  if (init.hash) {
    const auto stripped = strip_prefix(*init.hash, '#');
    result.hash = is_pattern ? std::string(stripped) : canonicalize_hash(stripped);
  }
  return result;
}

}  // namespace fw::url_pattern_detail
