// Parses arbitrary bytes with and without a base, then checks that what comes out is stable:
// the serialization parses again to the same serialization, also after a setter has run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fw/url.hpp"

namespace {

void check_round_trip(const fw::Url& url, std::string_view what) {
  const std::string href = url.href();
  const auto again = fw::parse_url(href);
  if (!again || again->href() != href) {
    std::fprintf(stderr, "%.*s: href \"%s\" reparses as %s\n", static_cast<int>(what.size()), what.data(),
                 href.c_str(), again ? again->href().c_str() : "failure");
    std::abort();
  }
  // The getters must not trip over any record the parser can produce.
  (void)url.origin();
  (void)url.host();
  (void)url.search();
  (void)url.hash();
}

const std::array<std::optional<fw::Url>, 6>& bases() {
  static const std::array<std::optional<fw::Url>, 6> parsed = {
      fw::parse_url("https://user:pw@quorva.example:8443/app/x?app=mac#frag"),
      fw::parse_url("file:///C:/dir/file"),
      fw::parse_url("file://host/share/x"),
      fw::parse_url("sc://h/a/b?q"),
      fw::parse_url("sc:opaque path?q#f"),
      fw::parse_url("sc:/a/b"),
  };
  return parsed;
}

void set_component(fw::Url& url, unsigned which, std::string_view value) {
  switch (which % 10) {
    case 0: url.set_href(value); break;
    case 1: url.set_protocol(value); break;
    case 2: url.set_username(value); break;
    case 3: url.set_password(value); break;
    case 4: url.set_host(value); break;
    case 5: url.set_hostname(value); break;
    case 6: url.set_port(value); break;
    case 7: url.set_pathname(value); break;
    case 8: url.set_search(value); break;
    default: url.set_hash(value); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned selector = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  auto url = fw::parse_url(input);
  if (url) check_round_trip(*url, "parse");

  const auto& base = bases()[selector % bases().size()];
  if (base) {
    const auto relative = fw::parse_url(input, &*base);
    if (relative) check_round_trip(*relative, "parse against base");
  }

  // A setter takes the text after the first NUL byte, on the URL parsed from the text before it.
  const auto split = input.find('\0');
  if (split != std::string_view::npos) {
    auto target = fw::parse_url(input.substr(0, split));
    if (target) {
      set_component(*target, selector >> 3, input.substr(split + 1));
      check_round_trip(*target, "setter");
    }
    // Any state as an override, as the URL pattern matcher uses them: only memory safety counts.
    auto record = fw::parse_url(input.substr(0, split));
    if (record) {
      const auto state = static_cast<fw::UrlState>(selector % (static_cast<unsigned>(fw::UrlState::fragment) + 1));
      fw::parse_url_with_state_override(input.substr(split + 1), *record, state);
      (void)record->href();
      (void)record->origin();
    }
  }
  return 0;
}
