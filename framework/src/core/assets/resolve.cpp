// The asset service's mapping from a request path to an entry. A lookup of keys only:
// "..", "%2e%2e" and the like name no key and so fall through to the placeholder page.
#include <array>
#include <utility>

#include "core/assets/mime_type.hpp"
#include "fw/assets.hpp"

namespace fw {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view url_path) {
  if (url_path.ends_with('/')) url_path.remove_suffix(1);
  std::string path = percent_decode(url_path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  const std::array<std::string, 4> candidates = {"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                                 "/index.html"};
  for (const auto& key : candidates) {
    if (auto bytes = table.get(key)) {
      return ResolvedAsset{key, std::move(*bytes), detail::mime_type_for(key)};
    }
  }
  return std::nullopt;
}

std::string asset_url(std::string_view path) {
  // Callers pass "rail.html" or "/rail.html"; either way the URL has one slash after the host.
  if (path.starts_with('/')) path.remove_prefix(1);
  return std::string(kAssetScheme) + "://localhost/" + std::string(path);
}

}  // namespace fw
