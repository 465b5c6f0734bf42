// Placeholder until the asset table lands.
#include "fw/assets.hpp"
#include "fw/context.hpp"

namespace fw {

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view /*key*/) const {
  return std::nullopt;
}
std::vector<std::string> AssetTable::page_hashes(std::string_view /*key*/) const { return {}; }
bool AssetTable::operator==(const AssetTable& other) const {
  return m_entries.data() == other.m_entries.data() && m_entries.size() == other.m_entries.size();
}
std::optional<ResolvedAsset> resolve_asset(const AssetTable& /*table*/, std::string_view /*path*/) {
  return std::nullopt;
}
std::string asset_url(std::string_view path) {
  return std::string(kAssetScheme) + "://localhost/" + std::string(path);
}
bool RawImage::operator==(const RawImage& other) const {
  return width == other.width && height == other.height &&
         std::equal(rgba.begin(), rgba.end(), other.rgba.begin(), other.rgba.end());
}

}  // namespace fw
