/*
 * Parses a remote capability's URL-pattern text into a RemotePattern that shares ownership of the
 * compiled pattern and keeps the original text. The text must carry an explicit scheme; empty or
 * missing search, hash and pathname are widened to "*" before compiling, and every parse or
 * compile failure becomes an error result.
 */
#include <memory>
#include <string>

#include "fw/remote_pattern.hpp"
#include "fw/url_pattern.hpp"
#include "url_pattern/code_points.hpp"
#include "url_pattern/constructor_parser.hpp"
#include "url_pattern/pattern_error.hpp"

namespace fw::acl {

Result<RemotePattern> parse_remote_capability_url_pattern(std::string_view text) {
  UrlPatternInit init;
  try {
    init = url_pattern_detail::parse_constructor_string(url_pattern_detail::to_valid_utf8(text));
  } catch (const url_pattern_detail::PatternError& error) {
    return make_error(error.message);
  }
  // Without a scheme the text would be relative, and a relative pattern has no base to resolve
  // against.
  if (!init.protocol)
    return make_error("remote origin pattern '" + std::string(text) + "' has no scheme");
  // With a hostname but no port, the port pattern becomes empty, so only URLs with an empty port
  // match instead of any port.
  if (init.hostname && !init.port) init.port = "";
  if (!init.search || init.search->empty()) init.search = "*";
  if (!init.hash || init.hash->empty()) init.hash = "*";
  if (!init.pathname || init.pathname->empty() || *init.pathname == "/") init.pathname = "*";
  auto pattern = UrlPattern::create(init);
  if (!pattern) return pattern.error();
  return RemotePattern{std::make_shared<const UrlPattern>(std::move(pattern).value()),
                       std::string(text)};
}

}  // namespace fw::acl
