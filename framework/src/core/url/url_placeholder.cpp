// Placeholder until the URL parser lands: accepts "scheme://host/path" only.
#include "fw/url.hpp"

namespace fw {

std::string Url::href() const {
  std::string out = m_scheme + ":";
  if (m_host) out += "//" + *m_host;
  for (const auto& seg : m_path) out += "/" + seg;
  if (m_query) out += "?" + *m_query;
  if (m_fragment) out += "#" + *m_fragment;
  return out;
}
std::string Url::protocol() const { return m_scheme + ":"; }
// hostname and host both return the stored host text, or an empty string when there is none.
std::string Url::hostname() const { return m_host.value_or(""); }
std::string Url::host() const { return hostname(); }

std::optional<Url> parse_url(std::string_view input, const Url* /*base*/) {
  const auto colon = input.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  Url url;
  url.m_scheme = std::string(input.substr(0, colon));
  auto rest = input.substr(colon + 3);
  const auto hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.m_fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  const auto q = rest.find('?');
  if (q != std::string_view::npos) {
    url.m_query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  const auto slash = rest.find('/');
  url.m_host = std::string(rest.substr(0, slash));
  if (url.m_host->empty()) return std::nullopt;
  url.m_path.emplace_back(slash == std::string_view::npos ? "" : std::string(rest.substr(slash + 1)));
  return url;
}

std::optional<std::string> url_host(const Url& url) { return url.host_text(); }

}  // namespace fw
