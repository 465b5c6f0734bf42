/*
 * Checks how resolve_asset maps request paths onto entries of an AssetTable built from the Brotli
 * fixture, and how asset_url forms addresses under the app's own scheme. Each case gives a request
 * path and the key of the entry expected to answer. The test then checks both that key and that
 * the returned bytes equal what the table yields for it. Paths that match nothing, that name an
 * entry whose stored bytes are not valid, or that carry a malformed escape fall back to
 * /index.html. Only a table without that page reports nothing.
 */
#include <gtest/gtest.h>

#include "fw/assets.hpp"
#include "table_fixture.hpp"

namespace fw {
namespace {

struct Case {
  const char* path;
  const char* key;  // the entry that answers
};

TEST(ResolveAsset, RequestPathsMapToEntries) {
  const testing::TestTable fixture;
  const auto table = fixture.table();
  const Case cases[] = {
      {"/rail.html", "/rail.html"},
      {"/rail", "/rail.html"},  // ".html" appended
      {"rail.html", "/rail.html"},
      {"/rail.html/", "/rail.html"},   // one trailing slash dropped
      {"/%72ail.html", "/rail.html"},  // percent-decoded
      {"/rail%2ehtml", "/rail.html"},  // hex digits in either case
      {"/rail%2Ehtml", "/rail.html"},
      {"/sub%2findex.html", "/sub/index.html"},
      {"/sub%2Findex.html", "/sub/index.html"},
      {"/rail.htm%6c", "/rail.html"},  // an escape that ends the path
      {"/rail.htm%6C", "/rail.html"},
      {"/rail.htm%6", "/index.html"},  // cut short: stays as it is
      {"/docs", "/docs.html"},
      {"/sub", "/sub/index.html"},
      {"/sub/", "/sub/index.html"},
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/qva.png", "/qva.png"},
      // Anything naming no entry falls back to the placeholder page.
      {"/nothing", "/index.html"},
      {"/nothing.html", "/index.html"},
      {"/nothing/index.html", "/index.html"},
      {"/Rail.html", "/index.html"},
      {"/rail.html//", "/index.html"},
      {"/corrupt.html", "/index.html"},
      // Parent references are only key text: they never leave the table.
      {"/../rail.html", "/index.html"},
      {"/%2e%2e%2f%2e%2e%2fetc%2fpasswd", "/index.html"},
      {"/%2E%2E/%2E%2E/etc/passwd", "/index.html"},
      {"/%2e%2e%2fdist%2frail.html", "/index.html"},
      {"/%zzrail", "/index.html"},
      {"/rail%", "/index.html"},
  };
  for (const auto& c : cases) {
    // The result is tested as a bool and then dereferenced; an empty result fails the case,
    // because this fixture holds the placeholder page.
    const auto resolved = resolve_asset(table, c.path);
    ASSERT_TRUE(resolved) << c.path;
    EXPECT_EQ(resolved->key, c.key) << c.path;
    // The bytes come from the answering entry, not from the requested path: for "/nothing" they
    // must equal the table's "/index.html" value.
    EXPECT_EQ(resolved->bytes, *table.get(c.key)) << c.path;
  }
}

TEST(ResolveAsset, MediaTypeFollowsTheAnsweringEntry) {
  const testing::TestTable fixture;
  const auto table = fixture.table();
  EXPECT_EQ(resolve_asset(table, "/rail")->mime_type, "text/html");
  EXPECT_EQ(resolve_asset(table, "/qva.png")->mime_type, "image/png");
  // An entry whose stored text is empty still resolves, and ".txt" maps to text/plain.
  EXPECT_EQ(resolve_asset(table, "/Empty.txt")->mime_type, "text/plain");
  EXPECT_EQ(resolve_asset(table, "/nothing.png")->mime_type, "text/html");  // the placeholder answers
}

// Only the text after the last dot of the final path segment counts, and it is compared without
// regard to case. So ".PNG" gives image/png, the ".gz" of data.tar.gz is an unknown type, and
// "/odd." has an empty extension.
TEST(ResolveAsset, MediaTypeComesFromTheLastDotOfTheName) {
  const struct {
    const char* key;
    const char* type;
  } cases[] = {
      {"/a.min.js", "text/javascript"},
      {"/fonts/ui.v2.woff2", "font/woff2"},
      {"/Logo.PNG", "image/png"},
      {"/data.tar.gz", "application/octet-stream"},
      {"/v1.2/LICENSE", "application/octet-stream"},  // a dot in a folder name counts for nothing
      {"/README", "application/octet-stream"},
      {"/odd.", "application/octet-stream"},
  };
  testing::TextTable texts;
  // Each entry's text is its own key; only the keys matter to this test.
  for (const auto& c : cases) texts.add(c.key, c.key);
  const auto table = texts.table();
  for (const auto& c : cases) {
    const auto resolved = resolve_asset(table, c.key);
    ASSERT_TRUE(resolved) << c.key;
    EXPECT_EQ(resolved->key, c.key);
    EXPECT_EQ(resolved->mime_type, c.type) << c.key;
  }
}

TEST(ResolveAsset, NotFoundWithoutAPlaceholder) {
  const testing::TestTable fixture;
  // without_index drops /index.html, so nothing remains to fall back to, while exact and ".html"
  // matches still work.
  const auto table = fixture.without_index();
  EXPECT_FALSE(resolve_asset(table, "/nothing"));
  EXPECT_FALSE(resolve_asset(table, ""));
  EXPECT_EQ(resolve_asset(table, "/rail")->key, "/rail.html");
  // An empty table answers nothing, even for a path that would match in the fixture.
  EXPECT_FALSE(resolve_asset(AssetTable(), "/rail.html"));
}

TEST(AssetUrl, ServesUnderTheOwnScheme) {
  // A leading slash on the input is optional and never doubled; the empty path gives the root.
  EXPECT_EQ(asset_url("rail.html"), "fwapp://localhost/rail.html");
  EXPECT_EQ(asset_url("/rail.html"), "fwapp://localhost/rail.html");
  EXPECT_EQ(asset_url(""), "fwapp://localhost/");
}

}  // namespace
}  // namespace fw
