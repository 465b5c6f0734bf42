#include "bridge/site_policy.hpp"

#include <string>

#include "config/settings.hpp"
#include "fw/assets.hpp"
#include "fw/plugins.hpp"

namespace quorvane {

void hand_to_system(const fw::AppRef& app, const fw::Url& url) {
  if (fw::opens_in_default_app(url)) (void)fw::open_external(app, url.href());
}

bool site_navigation_handler(const fw::AppRef& app, const fw::Url& url) {
  if (const auto host = fw::url_host(url); host && *host == kServiceHost) return true;
  const std::string& scheme = url.scheme();
  if (scheme == "data" || scheme == "blob" || scheme == "about" || scheme == fw::kAssetScheme) {
    return true;
  }
  hand_to_system(app, url);
  return false;
}

}  // namespace quorvane
