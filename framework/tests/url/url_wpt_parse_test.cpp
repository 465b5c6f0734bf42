// Every case of the public URL parser conformance table. One test walks the whole table, so
// that CTest runs one process for it; a failing case names its index and input.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fw/url.hpp"
#include "wpt_data.hpp"

namespace {

void check_case(const nlohmann::json& data) {
  std::optional<fw::Url> base;
  if (!data.at("base").is_null()) {
    base = fw::parse_url(data.at("base").get<std::string>());
    ASSERT_TRUE(base) << "base does not parse";
  }
  const auto url = fw::parse_url(data.at("input").get<std::string>(), base ? &*base : nullptr);
  // Cases marked relativeTo fail only without a base, which is how they are given here.
  if (data.value("failure", false)) {
    EXPECT_FALSE(url) << "parsed as " << url->href();
    return;
  }
  ASSERT_TRUE(url) << "failed to parse";
  EXPECT_EQ(url->href(), data.at("href").get<std::string>());
  if (data.contains("origin")) {
    EXPECT_EQ(url->origin(), data.at("origin").get<std::string>());
  }
  EXPECT_EQ(url->protocol(), data.at("protocol").get<std::string>());
  EXPECT_EQ(url->username(), data.at("username").get<std::string>());
  EXPECT_EQ(url->password(), data.at("password").get<std::string>());
  EXPECT_EQ(url->host(), data.at("host").get<std::string>());
  EXPECT_EQ(url->hostname(), data.at("hostname").get<std::string>());
  EXPECT_EQ(url->port(), data.at("port").get<std::string>());
  EXPECT_EQ(url->pathname(), data.at("pathname").get<std::string>());
  EXPECT_EQ(url->search(), data.at("search").get<std::string>());
  EXPECT_EQ(url->hash(), data.at("hash").get<std::string>());
  // searchParams needs a URLSearchParams, which the framework does not have; it is not checked.

  // The serialization parses back to itself.
  const auto again = fw::parse_url(url->href());
  ASSERT_TRUE(again) << "href does not parse again";
  EXPECT_EQ(again->href(), url->href());
}

TEST(WptUrlTestData, EveryCaseGivesTheExpectedRecord) {
  const auto& all = fw::test::wpt_json("urltestdata.json");
  int cases = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!all[i].is_object()) continue;  // strings are section comments
    SCOPED_TRACE("case " + std::to_string(i) + ", input " + all[i].at("input").dump());
    check_case(all[i]);
    ++cases;
  }
  RecordProperty("cases", cases);
}

}  // namespace
