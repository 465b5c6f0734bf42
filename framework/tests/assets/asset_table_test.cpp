/*
 * Tests AssetTable over fixture tables. Lookups take exact keys only and decompress into fresh
 * bytes on every call. Outputs around and far beyond the decoder's first buffer come back whole,
 * while corrupt, truncated or trailing streams yield nothing. Entries keep table order and carry
 * no page hashes, and two tables compare equal by content, not by storage.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fw/assets.hpp"
#include "table_fixture.hpp"

namespace fw {
namespace {

using testing::text_of;

TEST(AssetTableGet, ExactKeysOnly) {
  const testing::TestTable fixture;
  const auto table = fixture.table();
  ASSERT_TRUE(table.get("/rail.html"));
  EXPECT_EQ(text_of(*table.get("/rail.html")), "rail page");
  EXPECT_EQ(text_of(*table.get("/sub/index.html")), "sub index");
  EXPECT_EQ(text_of(*table.get("/Empty.txt")), "");

  // Keys match byte for byte: no leading slash is added and nothing is folded, trimmed or mapped
  // to a directory index. "/Empty.txt" exists, but "/empty.txt" does not.
  for (const char* key : {"rail.html", "/Rail.html", "/RAIL.HTML", "/rail.html/", "/rail", "//rail.html",
                          " /rail.html", "/rail.html ", "", "/", "/empty.txt", "/sub/"}) {
    EXPECT_FALSE(table.get(key)) << key;
  }
}

TEST(AssetTableGet, EveryGetDecompressesIntoItsOwnBuffer) {
  const testing::TestTable fixture;
  const auto table = fixture.table();
  auto first = table.get("/index.html");
  auto second = table.get("/index.html");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  // Different data pointers show that each get returns its own buffer, not a shared cache.
  EXPECT_NE(first->data(), second->data());
  (*first)[0] = 'X';  // changing one copy leaves the next get untouched
  EXPECT_EQ(text_of(*table.get("/index.html")), "placeholder page");
}

// The decoder starts with a buffer of 16 KiB or four times the stream, and grows it as needed.
TEST(AssetTableGet, FilesLargerThanTheFirstBufferComeBackWhole) {
  std::string noise;  // compresses badly, so the stream is near its own size
  std::uint32_t seed = 12345;
  while (noise.size() < 300 * 1024) {
    // A fixed seed makes this generator give the same bytes on every run; only each state's top
    // byte is kept.
    seed = seed * 1664525U + 1013904223U;
    noise.push_back(static_cast<char>(seed >> 24));
  }
  std::string lines;
  while (lines.size() < (std::size_t{3} << 20)) lines += "the same line again\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"one byte under the first buffer", std::string(16 * 1024 - 1, 'a')},
      {"exactly the first buffer", std::string(16 * 1024, 'b')},
      {"one byte over it", std::string(16 * 1024 + 1, 'c')},
      {"300 KiB of noise", noise},
      {"3 MiB that compress to a few hundred bytes", lines},
  };
  testing::TextTable texts;
  for (const auto& c : cases) texts.add(c.what, c.text);
  const auto table = texts.table();
  for (const auto& c : cases) {
    const auto bytes = table.get(c.what);
    ASSERT_TRUE(bytes) << c.what;
    EXPECT_EQ(bytes->size(), c.text.size()) << c.what;
    EXPECT_TRUE(text_of(*bytes) == c.text) << c.what;  // not printed: megabytes
  }
}

TEST(AssetTableGet, BrokenStreamsGiveNothing) {
  const testing::TestTable fixture;
  const auto table = fixture.table();
  // Each of these fails the whole get rather than returning partial bytes.
  for (const char* key : {"/corrupt.html", "/truncated.html", "/trailing.html"}) {
    EXPECT_FALSE(table.get(key)) << key;
  }
}

TEST(AssetTableGet, EmptyTableHasNothing) {
  const AssetTable empty;
  EXPECT_FALSE(empty.get("/index.html"));
  EXPECT_TRUE(empty.entries().empty());
}

TEST(AssetTable, EntriesKeepTableOrderAndCarryNoHashes) {
  const testing::TestTable fixture;
  const auto table = fixture.table();
  std::vector<std::string_view> keys;
  for (const auto& e : table.entries()) keys.push_back(e.key);
  ASSERT_GE(keys.size(), 3U);
  EXPECT_EQ(keys[0], "/qva.png");
  EXPECT_EQ(keys[1], "/rail.html");
  EXPECT_EQ(keys[2], "/index.html");
  for (const auto& e : table.entries()) EXPECT_TRUE(table.page_hashes(e.key).empty()) << e.key;
}

TEST(AssetTable, EqualityComparesContent) {
  const testing::TestTable a;
  const testing::TestTable b;
  EXPECT_EQ(a.table(), a.table());
  EXPECT_EQ(a.table(), b.table());  // separate storage, same keys and streams
  // A table missing its index entry differs, as does the empty table.
  EXPECT_FALSE(a.table() == a.without_index());
  EXPECT_FALSE(a.table() == AssetTable());
}

}  // namespace
}  // namespace fw
