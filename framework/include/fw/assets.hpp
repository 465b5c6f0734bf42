#pragma once
// Built-in files: a constant table of Brotli streams keyed "/" + path, served under the
// framework's own scheme. Nothing here touches the file system.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct AssetEntry {
  std::string_view key;                  // "/rail.html"
  std::span<const std::uint8_t> stored;  // one complete Brotli stream
};

class AssetTable {
 public:
  AssetTable() = default;
  explicit AssetTable(std::span<const AssetEntry> entries) : m_entries(entries) {}

  // The plain bytes in a fresh buffer; nothing for a missing key or a corrupt stream.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  // Every entry in table order.
  [[nodiscard]] std::span<const AssetEntry> entries() const { return m_entries; }
  // Content-security hashes for a page: always empty here.
  [[nodiscard]] std::vector<std::string> page_hashes(std::string_view key) const;

  bool operator==(const AssetTable& other) const;

 private:
  std::span<const AssetEntry> m_entries;
};

struct ResolvedAsset {
  std::string key;
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
};

// The asset service's resolution of a request path: one trailing "/" dropped, percent-decoded,
// "" is index.html; then key, key + ".html", key + "/index.html", then "/index.html".
std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view url_path);

// The URL scheme under which built-in pages are served, and their origin.
inline constexpr std::string_view kAssetScheme = "fwapp";
std::string asset_url(std::string_view path);  // "fwapp://localhost/" + path

}  // namespace fw
