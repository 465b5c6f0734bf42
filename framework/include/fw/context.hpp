#pragma once
// Everything the framework is started with, made from constant data when the app starts.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fw/acl.hpp"
#include "fw/assets.hpp"
#include "fw/semver.hpp"

namespace fw {

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain; keys the single copy and the notification identity
  std::string frontend_dist;
  std::vector<std::string> icons;
  std::vector<std::string> capabilities;
  bool operator==(const AppConfig&) const = default;
};

struct PackageInfo {
  std::string name;
  Version version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
  bool operator==(const PackageInfo&) const = default;
};

// Raw RGBA pixels referenced from constant data.
struct RawImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;
  bool operator==(const RawImage& other) const;
};

struct AppContext {
  AppConfig app_config;
  AssetTable embedded_assets;
  RawImage default_window_icon;
  PackageInfo package_info;
  acl::PermissionManifests permission_manifests;
  acl::CommandGrants command_grants;
  bool operator==(const AppContext&) const = default;
};

}  // namespace fw
