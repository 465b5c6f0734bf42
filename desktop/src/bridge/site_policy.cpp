#include "bridge/site_policy.hpp"

#include <string>

#include "config/settings.hpp"
#include "fw/assets.hpp"
#include "fw/plugins.hpp"

namespace quorvane {

bool site_navigation_handler(const fw::AppRef& app, const fw::Url& url) {
  if (const auto host = fw::url_host(url); host && *host == kServiceHost) return true;
  const std::string& scheme = url.scheme();
  if (scheme == "data" || scheme == "blob" || scheme == "about" || scheme == fw::kAssetScheme) {
    return true;
  }
  if (scheme == "http" || scheme == "https" || scheme == "tel" || scheme == "mailto") {
    (void)fw::open_external(app, url.href());
  }
  return false;
}

}  // namespace quorvane
