/*
 * Builds UrlPattern objects and matches URLs against them. Construction converts input to valid
 * UTF-8, processes it into a UrlPatternInit, fills absent components with "*", and compiles each
 * of the eight components with its own encoding callback and options. Matching turns a URL string,
 * an init or a parsed Url into eight component strings and tests them in order from protocol to
 * hash, stopping at the first failure. PatternError becomes an error Result in create, while exec
 * and test treat input that cannot be turned into components as no match.
 */
#include "fw/url_pattern.hpp"

#include "fw/url.hpp"
#include "url_pattern/canonicalize.hpp"
#include "url_pattern/code_points.hpp"
#include "url_pattern/component.hpp"
#include "url_pattern/constructor_parser.hpp"
#include "url_pattern/init.hpp"
#include "url_pattern/pattern_error.hpp"

namespace fw {

using namespace url_pattern_detail;

namespace {

// Decided on the raw pattern text: a leading "[", or "[" after a leading "{" or backslash; text
// shorter than two bytes never counts, so a lone "[" does not.
bool hostname_is_ipv6(std::string_view input) {
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  return (input[0] == '{' || input[0] == '\\') && input[1] == '[';
}

// An absent component stays absent instead of becoming an empty string, so later steps can still
// tell unset from empty.
std::optional<std::string> valid(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return to_valid_utf8(*text);
}

UrlPatternInit valid_init(const UrlPatternInit& init) {
  return {valid(init.protocol), valid(init.username), valid(init.password),
          valid(init.hostname), valid(init.port),     valid(init.pathname),
          valid(init.search),   valid(init.hash),     valid(init.base_url)};
}

std::shared_ptr<const Component> compile(const std::string& input, const EncodingCallback& encode,
                                         const PatternOptions& options) {
  return std::make_shared<const Component>(compile_component(input, encode, options));
}

// Lets the parsed-Url path treat a missing host, query or fragment as an empty component.
std::string_view or_empty(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view();
}

struct Values {
  std::string protocol, username, password, hostname, port, pathname, search, hash;
};

}  // namespace

struct UrlPatternBuilder {
  static UrlPattern build(const UrlPatternInit& init, UrlPattern::Options options) {
    UrlPatternInit processed = process_init(init, InitType::pattern, UrlPatternInit{});
    for (auto* component :
         {&processed.protocol, &processed.username, &processed.password, &processed.hostname,
          &processed.port, &processed.pathname, &processed.search, &processed.hash}) {
      // Components still unset after processing become "*", matching any value.
      if (!*component) *component = "*";
    }
    // Example: protocol "https" with port "443" leaves an empty port pattern, matching URLs whose
    // port is empty because it is the default.
    if (is_special_scheme(*processed.protocol) &&
        default_port(*processed.protocol) == *processed.port) {
      processed.port = "";
    }
    UrlPattern::Components c;
    c.protocol = compile(*processed.protocol, canonicalize_protocol, default_options());
    c.username = compile(*processed.username, canonicalize_username, default_options());
    c.password = compile(*processed.password, canonicalize_password, default_options());
    c.hostname = compile(
        *processed.hostname,
        hostname_is_ipv6(*processed.hostname) ? canonicalize_ipv6_hostname : canonicalize_hostname,
        hostname_options());
    c.port = compile(
        *processed.port, [](std::string_view v) { return canonicalize_port(v); },
        default_options());
    // Case-insensitive matching applies only to pathname, search and hash; protocol through port
    // always use default options, which are case-sensitive.
    PatternOptions compile_options = default_options();
    compile_options.ignore_case = options.ignore_case;
    // This test reads the already-compiled protocol, so protocol must be compiled first; only
    // pathnames under a special scheme get the "/" delimiter and prefix.
    if (protocol_component_matches_special_scheme(*c.protocol)) {
      PatternOptions path_options = pathname_options();
      path_options.ignore_case = options.ignore_case;
      c.pathname = compile(*processed.pathname, canonicalize_pathname, path_options);
    } else {
      c.pathname = compile(*processed.pathname, canonicalize_opaque_pathname, compile_options);
    }
    c.search = compile(*processed.search, canonicalize_search, compile_options);
    c.hash = compile(*processed.hash, canonicalize_hash, compile_options);
    return UrlPattern(std::move(c));
  }

  // Fills each component's result in order and returns nullopt at the first component that fails;
  // inputs records what the caller matched against.
  static std::optional<UrlPatternResult> match(const UrlPattern::Components& c, const Values& v,
                                               std::vector<UrlPatternInput> inputs) {
    UrlPatternResult result;
    result.inputs = std::move(inputs);
    const std::pair<const Component*, std::pair<const std::string*, UrlPatternComponentResult*>>
        steps[] = {
            {c.protocol.get(), {&v.protocol, &result.protocol}},
            {c.username.get(), {&v.username, &result.username}},
            {c.password.get(), {&v.password, &result.password}},
            {c.hostname.get(), {&v.hostname, &result.hostname}},
            {c.port.get(), {&v.port, &result.port}},
            {c.pathname.get(), {&v.pathname, &result.pathname}},
            {c.search.get(), {&v.search, &result.search}},
            {c.hash.get(), {&v.hash, &result.hash}},
        };
    for (const auto& [component, io] : steps) {
      auto component_result = component->match_result(*io.first);
      if (!component_result) return std::nullopt;
      *io.second = std::move(*component_result);
    }
    return result;
  }

  static bool matches(const UrlPattern::Components& c, const Values& v) {
    return matches(c, v.protocol, v.username, v.password, v.hostname, v.port, v.pathname, v.search,
                   v.hash);
  }

  // In component order; a failed component ends the test.
  static bool matches(const UrlPattern::Components& c, std::string_view protocol,
                      std::string_view username, std::string_view password,
                      std::string_view hostname, std::string_view port, std::string_view pathname,
                      std::string_view search, std::string_view hash) {
    return c.protocol->matches(protocol) && c.username->matches(username) &&
           c.password->matches(password) && c.hostname->matches(hostname) &&
           c.port->matches(port) && c.pathname->matches(pathname) && c.search->matches(search) &&
           c.hash->matches(hash);
  }

  // A parsed Url skips the UTF-8 conversion and re-parsing; an absent port number becomes the
  // empty port string.
  static bool matches(const UrlPattern::Components& c, const Url& url) {
    const auto number = url.port_number();
    const std::string port = number ? std::to_string(*number) : std::string();
    const std::string pathname = url.pathname();
    return matches(c, url.scheme(), url.username(), url.password(), or_empty(url.host_text()), port,
                   pathname, or_empty(url.query()), or_empty(url.fragment()));
  }

  static std::optional<Values> values_of(std::string_view input,
                                         std::optional<std::string_view> base_text) {
    std::optional<Url> base;
    // A base that fails to parse makes the input unmatchable rather than being ignored.
    if (base_text) {
      base = parse_url(*base_text);
      if (!base) return std::nullopt;
    }
    const auto url = parse_url(input, base ? &*base : nullptr);
    if (!url) return std::nullopt;
    const auto port = url->port_number();
    return Values{url->scheme(),
                  url->username(),
                  url->password(),
                  url->host_text().value_or(""),
                  port ? std::to_string(*port) : std::string(),
                  url->pathname(),
                  url->query().value_or(""),
                  url->fragment().value_or("")};
  }

  static std::optional<Values> values_of(const UrlPatternInit& input) {
    try {
      // Empty strings as the defaults ensure every component is set after processing, so the
      // dereferences below are safe; base_url stays unset.
      const UrlPatternInit empty{"", "", "", "", "", "", "", "", std::nullopt};
      const UrlPatternInit applied = process_init(input, InitType::url, empty);
      return Values{*applied.protocol, *applied.username, *applied.password, *applied.hostname,
                    *applied.port,     *applied.pathname, *applied.search,   *applied.hash};
    } catch (const PatternError&) {
      return std::nullopt;  // a value that cannot be a URL component matches nothing
    }
  }
};

Result<UrlPattern> UrlPattern::create(std::string_view input, std::optional<std::string_view> base,
                                      Options options) {
  try {
    UrlPatternInit init = parse_constructor_string(to_valid_utf8(input));
    // Only the string form rejects a relative pattern without a base; the init overload of create
    // has no such check.
    if (!base && !init.protocol) return make_error("a relative pattern needs a base URL");
    if (base) init.base_url = to_valid_utf8(*base);
    return UrlPatternBuilder::build(init, options);
  } catch (const PatternError& error) {
    return make_error(error.message);
  }
}

Result<UrlPattern> UrlPattern::create(const UrlPatternInit& input, Options options) {
  try {
    return UrlPatternBuilder::build(valid_init(input), options);
  } catch (const PatternError& error) {
    return make_error(error.message);
  }
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view input,
                                                 std::optional<std::string_view> base) const {
  const std::string text = to_valid_utf8(input);
  const std::optional<std::string> base_text =
      base ? std::optional(to_valid_utf8(*base)) : std::nullopt;
  const auto values = UrlPatternBuilder::values_of(text, base_text);
  if (!values) return std::nullopt;
  // The converted input comes first in inputs, followed by the converted base when one was given.
  std::vector<UrlPatternInput> inputs{text};
  if (base_text) inputs.emplace_back(*base_text);
  return UrlPatternBuilder::match(m_components, *values, std::move(inputs));
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
  const UrlPatternInit init = valid_init(input);
  const auto values = UrlPatternBuilder::values_of(init);
  if (!values) return std::nullopt;
  return UrlPatternBuilder::match(m_components, *values, {init});
}

// test() skips building the groups that exec() returns.
bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base) const {
  const std::optional<std::string> base_text =
      base ? std::optional(to_valid_utf8(*base)) : std::nullopt;
  const auto values = UrlPatternBuilder::values_of(to_valid_utf8(input), base_text);
  return values && UrlPatternBuilder::matches(m_components, *values);
}

bool UrlPattern::test(const Url& url) const {
  return UrlPatternBuilder::matches(m_components, url);
}

bool UrlPattern::test(const UrlPatternInit& input) const {
  const auto values = UrlPatternBuilder::values_of(valid_init(input));
  return values && UrlPatternBuilder::matches(m_components, *values);
}

const std::string& UrlPattern::protocol() const {
  return m_components.protocol->pattern_string;
}
const std::string& UrlPattern::username() const {
  return m_components.username->pattern_string;
}
const std::string& UrlPattern::password() const {
  return m_components.password->pattern_string;
}
const std::string& UrlPattern::hostname() const {
  return m_components.hostname->pattern_string;
}
const std::string& UrlPattern::port() const {
  return m_components.port->pattern_string;
}
const std::string& UrlPattern::pathname() const {
  return m_components.pathname->pattern_string;
}
const std::string& UrlPattern::search() const {
  return m_components.search->pattern_string;
}
const std::string& UrlPattern::hash() const {
  return m_components.hash->pattern_string;
}

// Reports whether any component holds a regexp group, stopping at the first that does.
bool UrlPattern::has_regexp_groups() const {
  const auto& c = m_components;
  for (const auto* component : {&c.protocol, &c.username, &c.password, &c.hostname, &c.port,
                                &c.pathname, &c.search, &c.hash}) {
    if ((*component)->has_regexp_groups) return true;
  }
  return false;
}

}  // namespace fw
