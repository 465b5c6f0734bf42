#include "bridge/site_policy.hpp"

#include <string>

#include "config/settings.hpp"
#include "fw/assets.hpp"
#include "fw/plugins.hpp"

namespace quorvane {
namespace {

// Web, mail and phone addresses go to the system's default application.
void hand_to_system(const fw::AppRef& app, const fw::Url& url) {
  const std::string& scheme = url.scheme();
  if (scheme == "http" || scheme == "https" || scheme == "tel" || scheme == "mailto") {
    (void)fw::open_external(app, url.href());
  }
}

}  // namespace

bool site_navigation_handler(const fw::AppRef& app, const fw::Url& url) {
  if (const auto host = fw::url_host(url); host && *host == kServiceHost) return true;
  const std::string& scheme = url.scheme();
  if (scheme == "data" || scheme == "blob" || scheme == "about" || scheme == fw::kAssetScheme) {
    return true;
  }
  hand_to_system(app, url);
  return false;
}

fw::NewWindowResponse site_new_window_handler(const fw::AppRef& app, const fw::Url& url,
                                              const fw::WindowFeatures& /*features*/) {
  hand_to_system(app, url);
  return fw::NewWindowResponse::Deny;
}

}  // namespace quorvane
