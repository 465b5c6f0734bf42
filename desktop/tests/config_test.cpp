// The built-in configuration, pages and icon as the build makes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/embedded_assets.hpp"
#include "config/generated_context.hpp"
#include "config/icon_data.hpp"
#include "config/settings.hpp"
#include "fw/semver.hpp"
#include "fw/tray.hpp"

namespace quorvane {
namespace {

// Reads a file under the source tree as raw bytes. A file that cannot be opened is reported with
// its path and yields no bytes, so the comparison that follows fails as well.
std::vector<std::uint8_t> source_file(const std::string& relative) {
  std::ifstream in(std::filesystem::path(QV_SOURCE_DIR) / relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  std::ostringstream all;
  all << in.rdbuf();
  const auto text = all.str();
  return {text.begin(), text.end()};
}

// Keys start with a slash and the first three entries come in this order; further entries are
// allowed after them.
TEST(EmbeddedAssets, HoldTheDistFilesInTableOrder) {
  const auto table = embedded_asset_table();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"/qva.png", "dist/qva.png"}, {"/rail.html", "dist/rail.html"}, {"/index.html", "dist/index.html"}};
  ASSERT_GE(table.entries().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table.entries()[i].key, expected[i].first);
    const auto plain = table.get(expected[i].first);
    ASSERT_TRUE(plain) << expected[i].first;
    EXPECT_EQ(*plain, source_file(expected[i].second)) << expected[i].first;
  }
  // Lookup is by exact key, so the name without its leading slash is not found.
  EXPECT_FALSE(table.get("rail.html"));
}

TEST(EmbeddedAssets, ProductMarkIsA96PixelRgbaPng) {
  const auto png = embedded_asset_table().get("/qva.png");
  ASSERT_TRUE(png);
  const auto image = fw::decode_png(*png);
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(image->width, 96U);
  EXPECT_EQ(image->height, 96U);
}

// The tray icon is the 32x32 source PNG byte for byte. The raw window icon is its decoded RGBA
// pixels: 32 × 32 × 4 = 4096 bytes.
TEST(WindowIcon, RawPixelsEqualTheDecodedTrayPng) {
  EXPECT_EQ(std::vector<std::uint8_t>(tray_icon_png().begin(), tray_icon_png().end()),
            source_file("desktop/icons/32x32.png"));
  const auto decoded = fw::decode_png(tray_icon_png());
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->width, 32U);
  EXPECT_EQ(decoded->height, 32U);
  const auto raw = default_window_icon_rgba();
  ASSERT_EQ(raw.size(), 4096U);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), decoded->rgba.begin(), decoded->rgba.end()));
}

TEST(GeneratedContext, CarriesTheBuiltInConfiguration) {
  // Built from the embedded table, so the context is compared against that same table further
  // down.
  const auto context = build_generated_context(embedded_asset_table());
  const auto& config = context.app_config;
  EXPECT_EQ(config.product_name, "Quorvane");
  EXPECT_EQ(config.version, "1.0.1");
  EXPECT_EQ(config.identifier, "com.brellwick.quorvane");
  EXPECT_EQ(config.frontend_dist, "../dist");
  EXPECT_EQ(config.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                    "icons/128x128@2x.png", "icons/icon.icns",
                                                    "icons/icon.ico"}));
  EXPECT_EQ(config.capabilities, (std::vector<std::string>{"main", "rail"}));
  EXPECT_EQ(kProductName, config.product_name);
  EXPECT_EQ(kVersionText, config.version);
  EXPECT_EQ(kAppIdentifier, config.identifier);

  const auto& package = context.package_info;
  EXPECT_EQ(package.name, "Quorvane");
  // Version 1.0.1 with empty pre-release and build parts formats back to "1.0.1", the config's
  // version text.
  EXPECT_EQ(package.version, (fw::Version{1, 0, 1, "", ""}));
  EXPECT_EQ(fw::format_version(package.version), config.version);
  EXPECT_EQ(package.authors, "Brellwick Works");
  EXPECT_EQ(package.description, "Quorvane desktop app (Brellwick)");
  EXPECT_EQ(package.package_name, "quorvane");

  const auto& icon = context.default_window_icon;
  EXPECT_EQ(icon.width, 32U);
  EXPECT_EQ(icon.height, 32U);
  EXPECT_EQ(icon.rgba.size(), 4096U);
  EXPECT_EQ(icon.rgba.data(), default_window_icon_rgba().data());  // referenced, not copied

  EXPECT_EQ(context.embedded_assets, embedded_asset_table());
  // The same data pointer shows the context refers to the table's entries rather than holding a
  // copy.
  EXPECT_EQ(context.embedded_assets.entries().data(), embedded_asset_table().entries().data());
}

// Docks match the window to its launcher by these; the window takes them from the identifier.
TEST(DesktopEntry, IsNamedAndClassedByTheIdentifier) {
  // The entry file is named after the identifier. The newlines around each key make a match cover
  // a whole line.
  const auto bytes = source_file("desktop/packaging/" + std::string(kAppIdentifier) + ".desktop");
  const std::string entry(bytes.begin(), bytes.end());
  const auto wm_class = "\nStartupWMClass=" + std::string(kAppIdentifier) + "\n";
  EXPECT_NE(entry.find(wm_class), std::string::npos);
  EXPECT_NE(entry.find("\nStartupNotify=true\n"), std::string::npos);
}

// Two builds are compared field by field first, so a failure names the part that differs, and then
// as a whole.
TEST(GeneratedContext, EveryBuildIsEqual) {
  const auto first = build_generated_context(embedded_asset_table());
  const auto second = build_generated_context(embedded_asset_table());
  EXPECT_EQ(first.app_config, second.app_config);
  EXPECT_EQ(first.package_info, second.package_info);
  EXPECT_EQ(first.default_window_icon, second.default_window_icon);
  EXPECT_EQ(first.embedded_assets, second.embedded_assets);
  EXPECT_EQ(first.permission_manifests, second.permission_manifests);
  EXPECT_EQ(first.command_grants, second.command_grants);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace quorvane
