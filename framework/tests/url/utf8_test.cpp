// The one UTF-8 decoder behind the URL parser, the URL pattern engine and the app's text checks.
#include "fw/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fw/url.hpp"
#include "fw/url_pattern.hpp"

namespace {

TEST(Utf8Decode, ReadsOneSequenceOrItsLongestValidPrefix) {
  struct Case {
    std::string text;
    char32_t code_point;
    std::size_t length;
    bool well_formed;
  };
  constexpr char32_t bad = fw::utf8::k_replacement_character;
  const Case cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9", 0xE9, 2, true},
      {"\xE2\x82\xAC", 0x20AC, 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"\x80", bad, 1, false},              // a lone continuation byte
      {"\xC0\xAF", bad, 1, false},          // an overlong lead
      {"\xE0\x80\xA0", bad, 1, false},      // an overlong space
      {"\xED\xA0\x80", bad, 1, false},      // a surrogate
      {"\xF4\x90\x80\x80", bad, 1, false},  // above U+10FFFF
      {"\xFF", bad, 1, false},
      {"\xE2\x82", bad, 2, false},  // cut short by the end
      {"\xF0\x9F\x98", bad, 3, false},
      {"\xE2\x82" "A", bad, 2, false},  // cut short by the next character
  };
  for (const auto& c : cases) {
    const auto decoded = fw::utf8::decode(c.text, 0);
    EXPECT_EQ(decoded.code_point, c.code_point) << testing::PrintToString(c.text);
    EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(c.text);
    EXPECT_EQ(decoded.well_formed, c.well_formed) << testing::PrintToString(c.text);
  }
}

TEST(Utf8ToWellFormed, ReplacesEachIllFormedSequenceOnceAndCopiesOnlyWhenItMust) {
  std::string storage;
  const std::string valid = "caf\xC3\xA9 \xF0\x9F\x98\x80";
  const auto same = fw::utf8::to_well_formed(valid, storage);
  EXPECT_EQ(same.data(), valid.data());
  EXPECT_TRUE(storage.empty());

  EXPECT_EQ(fw::utf8::to_well_formed("a\xE2\x82z\xFF", storage), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
}

// A pattern reads ill-formed input as the URL parser does, so testing a parsed URL and testing
// its text agree.
TEST(Utf8ToWellFormed, PatternAndUrlReadTheSameBytesAlike) {
  for (const std::string bad : {"\xFF", "\xE2\x82", "\xF0\x9F\x98", "\xED\xA0\x80"}) {
    const std::string text = "https://example.com/a" + bad;
    const auto pattern = fw::UrlPattern::create(text);
    ASSERT_TRUE(pattern.ok()) << pattern.error().message;
    const auto url = fw::parse_url(text);
    ASSERT_TRUE(url);
    EXPECT_EQ(pattern->pathname(), url->pathname()) << testing::PrintToString(bad);
    EXPECT_TRUE(pattern->test(*url)) << testing::PrintToString(bad);
    EXPECT_TRUE(pattern->test(text)) << testing::PrintToString(bad);
  }
}

}  // namespace
