/*
 * Tests reading and writing Link lists as JSON. read_link_list takes each link either as an object
 * with named fields or as an array of six or seven values in field order, with shared false when
 * it is absent. It refuses anything else with an error naming the problem. write_link_list emits
 * compact JSON, and a written list must read back equal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/link_json.hpp"

namespace quorvane {
namespace {

using Json = nlohmann::json;

TEST(LinkJson, ReadsObjectsAndArrays) {
  // Keys that Link lacks, such as icon, are ignored, and an id of INT64_MAX must come back exact.
  const auto links = read_link_list(Json::parse(R"([
    {"id": -7, "name": "Mel", "url": "https://mail.example", "color": "#112233", "letter": "M",
     "open_in": "app", "shared": true, "icon": "ignored"},
    {"id": 9223372036854775807, "name": "", "url": "", "color": "", "letter": "", "open_in": ""},
    [42, "Kalendar", "http://cal.example", "#abcdef", "K", "browser"],
    [43, "Drive", "https://drive.example", "#000000", "D", "app", true]
  ])"));
  ASSERT_TRUE(links.ok()) << links.error().message;
  ASSERT_EQ(links->size(), 4U);
  EXPECT_EQ((*links)[0], (Link{-7, "Mel", "https://mail.example", "#112233", "M", "app", true}));
  EXPECT_EQ((*links)[1].id, INT64_MAX);
  EXPECT_FALSE((*links)[1].shared) << "a missing shared reads as false";
  EXPECT_EQ((*links)[2], (Link{42, "Kalendar", "http://cal.example", "#abcdef", "K", "browser", false}));
  EXPECT_TRUE((*links)[3].shared);
}

TEST(LinkJson, RefusesMalformedLinks) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  // Each error must contain the given text, so these rows fix the reader's wording. Ids must be
  // whole int64 values, so 2.5, 3.0, 1e3, one past INT64_MAX and the string "1" are all refused.
  // Null is refused where a string or boolean is expected.
  const std::vector<Case> cases = {
      {R"({"links": 1})", "expected a sequence"},
      {R"(["a link"])", "struct Link"},
      {R"([[1, "a", "b", "c", "d"]])", "struct Link with 7 elements"},
      {R"([[1, "a", "b", "c", "d", "e", true, 8]])", "invalid length 8"},
      {R"([{"name": "a", "url": "b", "color": "c", "letter": "d", "open_in": "e"}])", "missing field `id`"},
      {R"([{"id": 1, "color": "c"}])", "missing field `name`"},
      {R"([{"id": 2.5, "name": "a", "url": "b", "color": "c", "letter": "d", "open_in": "e"}])", "i64"},
      {R"([{"id": 3.0, "name": "a", "url": "b", "color": "c", "letter": "d", "open_in": "e"}])", "i64"},
      {R"([{"id": 1e3, "name": "a", "url": "b", "color": "c", "letter": "d", "open_in": "e"}])", "i64"},
      {R"([{"id": 9223372036854775808, "name": "a", "url": "b", "color": "c", "letter": "d", "open_in": "e"}])", "i64"},
      {R"([{"id": "1", "name": "a", "url": "b", "color": "c", "letter": "d", "open_in": "e"}])", "i64"},
      {R"([{"id": 1, "name": null, "url": "b", "color": "c", "letter": "d", "open_in": "e"}])", "a string"},
      {R"([{"id": 1, "name": "a", "url": "b", "color": "c", "letter": "d", "open_in": "e", "shared": null}])", "a boolean"},
  };
  for (const auto& c : cases) {
    const auto json = Json::parse(c.json);
    // The first row is an object, so the reader is handed its "links" value, the number 1, not a
    // list.
    const auto result = read_link_list(json.is_object() ? json["links"] : json);
    ASSERT_FALSE(result.ok()) << c.json;
    EXPECT_NE(result.error().message.find(c.mentions), std::string::npos)
        << c.json << " -> " << result.error().message;
  }
}

TEST(LinkJson, WritesCompactJsonWithMinimalEscapes) {
  const std::vector<Link> links = {
      {-7, "Q\"\\/\x7f", "https://a.example/?q=1", "#fff", "\b\t\n\f\r\x01", "app", false},
      {1, "Peti masuk \xc2\xb7 \xe2\x80\xa6", "u", "c", "l", "browser", true}};
  EXPECT_EQ(write_link_list(links),
            R"([{"id":-7,"name":"Q\"\\/)" "\x7f" R"(","url":"https://a.example/?q=1","color":"#fff",)"
            R"("letter":"\b\t\n\f\r\u0001","open_in":"app","shared":false},)"
            R"({"id":1,"name":"Peti masuk )" "\xc2\xb7 \xe2\x80\xa6" R"(","url":"u","color":"c",)"
            R"("letter":"l","open_in":"browser","shared":true}])");
  EXPECT_EQ(write_link_list({}), "[]");
}

TEST(LinkJson, WrittenListReadsBackEqual) {
  // INT64_MIN and the 0x1f control character check that the lowest id and the highest escaped
  // control value survive a round trip.
  const std::vector<Link> links = {{INT64_MIN, "a\x1f", "https://x", "#000000", "", "", true}};
  const auto back = read_link_list(Json::parse(write_link_list(links)));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, links);
}

}  // namespace
}  // namespace quorvane
