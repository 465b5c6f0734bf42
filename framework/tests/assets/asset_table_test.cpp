#include <gtest/gtest.h>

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
  EXPECT_NE(first->data(), second->data());
  (*first)[0] = 'X';  // changing one copy leaves the next get untouched
  EXPECT_EQ(text_of(*table.get("/index.html")), "placeholder page");
}

TEST(AssetTableGet, BrokenStreamsGiveNothing) {
  const testing::TestTable fixture;
  const auto table = fixture.table();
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
  EXPECT_FALSE(a.table() == a.without_index());
  EXPECT_FALSE(a.table() == AssetTable());
}

}  // namespace
}  // namespace fw
