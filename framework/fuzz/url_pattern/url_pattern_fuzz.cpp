// Feeds arbitrary constructor strings to the URL pattern engine, then matches with what compiled.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fw/remote_pattern.hpp"
#include "fw/url_pattern.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Each input is compiled both case-sensitive and case-insensitive; only a compiled pattern is
  // exercised, against a fixed full URL and the input itself.
  for (const bool ignore_case : {false, true}) {
    const auto absolute = fw::UrlPattern::create(text, std::nullopt, {ignore_case});
    if (absolute) {
      (void)absolute->exec("https://user:pw@example.com:8080/a/b.html?q=1#frag");
      (void)absolute->test(text);
      (void)absolute->has_regexp_groups();
    }
  }
  // A second compile resolves the text against a base URL; its exec also takes a base.
  if (const auto relative = fw::UrlPattern::create(text, "https://example.com/base/")) {
    (void)relative->exec(text, "https://example.com/");
  }
  (void)fw::acl::parse_remote_capability_url_pattern(text);
  // Results are discarded, so only crashes or sanitizer reports count.
  return 0;
}
