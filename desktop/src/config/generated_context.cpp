/*
 * Assembles the framework's start context from constants fixed at build time: the app config, the
 * asset table passed in, the window icon, the package info, the permission manifests and the
 * resolved grants. The version text is parsed here, and a text that does not parse aborts start-up
 * just as a grant resolution failure does.
 */
#include "config/generated_context.hpp"

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "config/access_tables.hpp"
#include "config/build_config.hpp"
#include "config/icon_data.hpp"
#include "fw/semver.hpp"

namespace quorvane {
namespace {

// Copies any range of string-like values into owned strings; it is used for the icon and
// capability lists.
template <class List>
std::vector<std::string> to_strings(const List& list) {
  return {list.begin(), list.end()};
}

fw::AppConfig make_app_config() {
  fw::AppConfig config;
  config.product_name = std::string(build_config::kProductName);
  config.version = std::string(build_config::kVersionText);
  config.identifier = std::string(build_config::kAppIdentifier);
  config.frontend_dist = std::string(build_config::kFrontendDist);
  config.icons = to_strings(build_config::kIcons);
  config.capabilities = to_strings(build_config::kCapabilities);
  return config;
}

fw::PackageInfo make_package_info() {
  // The same built-in text goes into the app config unparsed; here it must parse as a version.
  auto version = fw::parse_version(std::string(build_config::kVersionText));
  if (!version) {
    // Built-in text: failing here is a build fault, and start-up is all or nothing.
    std::cerr << "built-in version does not parse: " << version.error().message << '\n';
    std::abort();
  }
  return {std::string(build_config::kProductName), std::move(version).value(), "Brellwick Works",
          "Quorvane desktop app (Brellwick)", "quorvane"};
}

}  // namespace

fw::AppContext build_generated_context(fw::AssetTable assets) {
  fw::AppContext context;
  context.app_config = make_app_config();
  context.embedded_assets = assets;
  // Width and height are both kDefaultIconSize, which matches 32 × 32 pixels of 4 bytes, the 4,096
  // bytes of the span.
  context.default_window_icon = {kDefaultIconSize, kDefaultIconSize, default_window_icon_rgba()};
  context.package_info = make_package_info();
  context.permission_manifests = build_permission_manifests();
  // build_command_grants builds its own copy of the manifests, so the grants are resolved against
  // an equal table, not the one stored just above.
  context.command_grants = build_command_grants();
  return context;
}

}  // namespace quorvane
