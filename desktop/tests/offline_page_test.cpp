// The app's page for a site it can't reach carries the product mark inline, byte for byte.
#include "bridge/offline_page.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/embedded_assets.hpp"
#include "fw/app.hpp"
#include "fw/context.hpp"

namespace quorvane {
namespace {

// Compresses with Brotli at default quality and window; if the encoder fails, an empty vector is
// returned.
std::vector<std::uint8_t> brotli(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  const bool ok =
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                            text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                            out.data()) != BROTLI_FALSE;
  out.resize(ok ? size : 0);
  return out;
}

// The real offline page with a product mark of the given bytes.
std::string page_with_mark(std::string_view mark) {
  // The real page is read back from the app's table and compressed again into a fresh table where
  // only the mark differs.
  const auto real_page = embedded_asset_table().get("/offline.html");
  EXPECT_TRUE(real_page);
  if (!real_page) return {};
  const auto page = brotli(std::string(real_page->begin(), real_page->end()));
  const auto stored_mark = brotli(mark);
  // Both entries go in Brotli-compressed, the form this asset table is built from.
  const fw::AssetEntry entries[] = {{"/offline.html", page}, {"/qva.png", stored_mark}};
  fw::AppContext context;
  context.app_config.identifier = "test.quorvane.offline";
  context.embedded_assets = fw::AssetTable(entries);
  auto app = fw::build_app(fw::new_app_builder(), std::move(context));
  EXPECT_TRUE(app);
  if (!app) return {};
  // A network failure with no certificate problem bits is enough to get the page.
  const auto html =
      offline_page(app->handle(), fw::LoadFailed{"https://x/", fw::LoadError::Network, "", 0, {}});
  return html.value_or("");
}

TEST(OfflinePage, TheInlinedMarkKeepsEveryByteWhateverItsSizeModThree) {
  const struct {
    std::string_view mark;
    std::string_view base64;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/"},
      {"\x89PNG\r\n\x1a\n", "iVBORw0KGgo="},
      {std::string_view("\0\0", 2), "AAA="},
  };
  // Marks of length 0 to 6 cover every remainder mod 3, so both padding forms and no padding
  // appear. The bytes fb ff bf yield "+" and "/", and two zero bytes check that NULs are kept.
  for (const auto& c : cases) {
    const auto html = page_with_mark(c.mark);
    const std::string source = "src=\"data:image/png;base64," + std::string(c.base64) + "\"";
    EXPECT_NE(html.find(source), std::string::npos) << c.base64;
  }
}

}  // namespace
}  // namespace quorvane
