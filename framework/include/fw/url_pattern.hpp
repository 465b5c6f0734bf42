#pragma once
// WHATWG URL Pattern Standard: patterns over the eight URL components, compiled to regular
// expressions. Texts are UTF-8; malformed UTF-8 is read with U+FFFD in place of each bad sequence.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fw/result.hpp"

namespace fw {

// A dictionary of component patterns (or, for test/exec, component values); absent means not given.
struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;
  bool operator==(const UrlPatternInit&) const = default;
};

using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

struct UrlPatternOptions {
  bool ignore_case = false;
};

struct UrlPatternComponentResult {
  std::string input;
  // nullopt: the group took no part in the match.
  std::map<std::string, std::optional<std::string>> groups;
};

struct UrlPatternResult {
  std::vector<UrlPatternInput> inputs;
  UrlPatternComponentResult protocol;
  UrlPatternComponentResult username;
  UrlPatternComponentResult password;
  UrlPatternComponentResult hostname;
  UrlPatternComponentResult port;
  UrlPatternComponentResult pathname;
  UrlPatternComponentResult search;
  UrlPatternComponentResult hash;
};

class Url;

namespace url_pattern_detail {
struct Component;
}

// Immutable once built; safe to share and to match from several threads at once.
class UrlPattern {
 public:
  using Options = UrlPatternOptions;

  static Result<UrlPattern> create(std::string_view input,
                                   std::optional<std::string_view> base = std::nullopt,
                                   Options options = {});
  static Result<UrlPattern> create(const UrlPatternInit& input, Options options = {});

  [[nodiscard]] bool test(std::string_view input,
                          std::optional<std::string_view> base = std::nullopt) const;
  [[nodiscard]] bool test(const UrlPatternInit& input) const;
  // An already parsed URL: the same answer as test(url.href()), without parsing it again.
  [[nodiscard]] bool test(const Url& url) const;
  [[nodiscard]] std::optional<UrlPatternResult> exec(
      std::string_view input, std::optional<std::string_view> base = std::nullopt) const;
  [[nodiscard]] std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;

  [[nodiscard]] const std::string& protocol() const;
  [[nodiscard]] const std::string& username() const;
  [[nodiscard]] const std::string& password() const;
  [[nodiscard]] const std::string& hostname() const;
  [[nodiscard]] const std::string& port() const;
  [[nodiscard]] const std::string& pathname() const;
  [[nodiscard]] const std::string& search() const;
  [[nodiscard]] const std::string& hash() const;
  [[nodiscard]] bool has_regexp_groups() const;

 private:
  using ComponentPtr = std::shared_ptr<const url_pattern_detail::Component>;
  struct Components {
    ComponentPtr protocol, username, password, hostname, port, pathname, search, hash;
  };
  explicit UrlPattern(Components components) : m_components(std::move(components)) {}
  friend struct UrlPatternBuilder;

  Components m_components;
};

}  // namespace fw
