#include "fw/url_pattern.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using fw::UrlPattern;
using fw::UrlPatternInit;

UrlPatternInit pathname(const char* value) {
  UrlPatternInit init;
  init.pathname = value;
  return init;
}

TEST(UrlPattern, GroupsAfterANamedGroupInsideARegexpKeepTheirValues) {
  const auto pattern = UrlPattern::create(pathname("/:a((?<x>z))/:b/:c(\\d+)"));
  ASSERT_TRUE(pattern.ok()) << pattern.error().message;
  const auto result = pattern->exec(pathname("/z/q/42"));
  ASSERT_TRUE(result.has_value());
  const std::map<std::string, std::optional<std::string>> expected{
      {"a", "z"}, {"b", "q"}, {"c", "42"}};
  EXPECT_EQ(result->pathname.groups, expected);
}

TEST(UrlPattern, OptionalGroupThatDidNotMatchIsAbsentNotEmpty) {
  const auto pattern = UrlPattern::create(pathname("/:a{-:b}?"));
  ASSERT_TRUE(pattern.ok());
  const auto result = pattern->exec(pathname("/x"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->pathname.groups.at("a"), "x");
  EXPECT_EQ(result->pathname.groups.at("b"), std::nullopt);
}

TEST(UrlPattern, IgnoreCaseAppliesToPathSearchAndHashOnly) {
  UrlPatternInit init = pathname("/Foo");
  init.hostname = "example.com";
  init.search = "Q";
  const auto pattern = UrlPattern::create(init, {true});
  ASSERT_TRUE(pattern.ok());
  EXPECT_TRUE(pattern->test("https://EXAMPLE.com/fOO?q"));
  EXPECT_FALSE(UrlPattern::create(init)->test("https://example.com/foo?Q"));
}

TEST(UrlPattern, ReportsRegexpGroups) {
  EXPECT_TRUE(UrlPattern::create(pathname("/:id(\\d+)"))->has_regexp_groups());
  EXPECT_FALSE(UrlPattern::create(pathname("/:id/*"))->has_regexp_groups());
}

TEST(UrlPattern, RefusesMalformedPatterns) {
  for (const char* text :
       {"https://example.com/:id(", "https://example.com/(\\d+", "https://example.com/:a/:a",
        "https://example.com/((?<x>a))+", "https://exa mple.com/", "/relative/without/base",
        "https://example.com/:\xF0\x9F\x9A\xB2"}) {
    EXPECT_FALSE(UrlPattern::create(text).ok()) << text;
  }
}

TEST(UrlPattern, RefusesRegexpsNestedDeeperThanTheEngineTakes) {
  std::string deep = "https://example.com/(";
  for (int i = 0; i < 100000; ++i) deep += "(?:";
  deep += "a";
  for (int i = 0; i < 100000; ++i) deep += ")";
  EXPECT_FALSE(UrlPattern::create(deep + ")").ok());
  EXPECT_FALSE(UrlPattern::create("https://example.com/(" + std::string(100000, '[') + ")").ok());
  EXPECT_TRUE(UrlPattern::create("https://example.com/((?:(?:(?:a))))").ok());
}

TEST(UrlPattern, ReadsMalformedUtf8AsReplacementCharacters) {
  const auto pattern = UrlPattern::create(pathname("/a\xFF"));
  ASSERT_TRUE(pattern.ok());
  EXPECT_EQ(pattern->pathname(), "/a%EF%BF%BD");
  EXPECT_TRUE(pattern->test("https://example.com/a\xFF"));
  EXPECT_TRUE(pattern->test("https://example.com/a\xEF\xBF\xBD"));
  EXPECT_FALSE(pattern->test("https://example.com/a"));
}

TEST(UrlPattern, RelativeStringsResolveAgainstTheBase) {
  const auto pattern = UrlPattern::create("../admin/*", "https://discussion.example/forum/?page=2");
  ASSERT_TRUE(pattern.ok()) << pattern.error().message;
  EXPECT_EQ(pattern->pathname(), "/admin/*");
  EXPECT_TRUE(pattern->test("https://edd:librarian@discussion.example/admin/update?id=1"));
  EXPECT_FALSE(pattern->test("https://discussion.example/forum/admin/"));
  EXPECT_FALSE(pattern->test("http://discussion.example:8080/admin/update?id=1"));
}

TEST(UrlPattern, OneSharedPatternMatchesFromManyThreads) {
  const auto pattern = UrlPattern::create("https://example.com/:category/:id(\\d+)");
  ASSERT_TRUE(pattern.ok());
  std::vector<std::thread> threads;
  std::vector<int> matched(4, 0);
  for (std::size_t t = 0; t < matched.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const auto result = pattern->exec("https://example.com/books/" + std::to_string(i));
        if (result && result->pathname.groups.at("id") == std::to_string(i)) ++matched[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const int count : matched) EXPECT_EQ(count, 200);
}

}  // namespace
