// The JavaScript ("v" flag) regular expressions of pattern groups, as PCRE2 runs them.
#include "url_pattern/js_regex.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "case_names.hpp"
#include "url_pattern/pattern_error.hpp"
#include "url_pattern/regex.hpp"

namespace {

using namespace fw::url_pattern_detail;

// nullopt: the expression is refused; otherwise whether it matches all of `subject`.
std::optional<bool> full_match(const char* js, const char* subject) {
  try {
    unsigned names = 0;
    const auto translated = translate_js_regex(js, names);
    return CompiledRegex::compile("^(?:" + translated.pcre + ")$", false).matches(subject);
  } catch (const PatternError&) {
    return std::nullopt;
  }
}

struct RegexCase {
  const char* js;
  const char* subject;
  std::optional<bool> expected;
};

class JsRegex : public ::testing::TestWithParam<RegexCase> {};

TEST_P(JsRegex, BehavesAsInJavaScript) {
  const auto& c = GetParam();
  EXPECT_EQ(full_match(c.js, c.subject), c.expected)
      << "/" << c.js << "/v on '" << c.subject << "'";
}

constexpr std::optional<bool> k_refused = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    SetOperations, JsRegex,
    ::testing::Values(RegexCase{"[\\d&&[0-1]]", "1", true}, RegexCase{"[\\d&&[0-1]]", "5", false},
                      RegexCase{"[[a-z]--[aeiou]]", "b", true},
                      RegexCase{"[[a-z]--[aeiou]]", "e", false},
                      RegexCase{"[^[a-z]--a]", "a", true}, RegexCase{"[^[a-z]--a]", "b", false},
                      RegexCase{"[[a-c][x-z]]", "y", true}, RegexCase{"[[a-c][x-z]]", "m", false},
                      RegexCase{"[\\q{abc|d}x]", "abc", true},
                      RegexCase{"[\\q{abc|d}x]", "ab", false},
                      RegexCase{"[a&&b--c]", "a", k_refused}, RegexCase{"[a-z&&b]", "b", k_refused},
                      RegexCase{"[a-]", "a", k_refused}, RegexCase{"[(]", "(", k_refused},
                      RegexCase{"[\\(]", "(", true}, RegexCase{"[a&&&b]", "a", k_refused},
                      RegexCase{"[^\\q{ab}]", "a", k_refused}, RegexCase{"[z-a]", "a", k_refused}),
    (fw_test::NameFrom<&RegexCase::js, &RegexCase::subject>{}));

INSTANTIATE_TEST_SUITE_P(
    Escapes, JsRegex,
    ::testing::Values(RegexCase{".", "\n", false}, RegexCase{".", "\xE2\x80\xA8", false},
                      RegexCase{".", "a", true}, RegexCase{"\\s", "\xC2\xA0", true},
                      RegexCase{"\\s", "\xEF\xBB\xBF", true}, RegexCase{"\\S", "\xC2\xA0", false},
                      RegexCase{"\\w", "\xC3\xA9", false}, RegexCase{"\\d+", "0123", true},
                      RegexCase{"\\u{1F600}", "\xF0\x9F\x98\x80", true},
                      RegexCase{"\\uD83D\\uDE00", "\xF0\x9F\x98\x80", true},
                      RegexCase{"\\x41\\cJ", "A\n", true}, RegexCase{"a\\/b", "a/b", true},
                      RegexCase{"\\H", "x", k_refused}, RegexCase{"\\m", "m", k_refused},
                      RegexCase{"\\-", "-", k_refused}, RegexCase{"[\\-]", "-", true},
                      RegexCase{"\\01", "", k_refused}, RegexCase{"\\u{110000}", "", k_refused}),
    (fw_test::NameFrom<&RegexCase::js, &RegexCase::subject>{}));

INSTANTIATE_TEST_SUITE_P(
    Properties, JsRegex,
    ::testing::Values(
        RegexCase{"\\p{Lu}", "A", true}, RegexCase{"\\p{Lu}", "a", false},
        RegexCase{"\\p{Letter}", "\xC3\xA9", true}, RegexCase{"\\P{L}", "1", true},
        RegexCase{"\\p{Script=Greek}", "\xCE\xB1", true}, RegexCase{"\\p{sc=Greek}", "a", false},
        RegexCase{"\\p{gc=Nd}", "7", true}, RegexCase{"[\\p{ASCII}--[a-z]]", "A", true},
        RegexCase{"[\\p{ASCII}--[a-z]]", "a", false}, RegexCase{"\\p{Alphabetic}", "x", true},
        RegexCase{"\\p{letter}", "a", k_refused}, RegexCase{"\\p{Greek}", "a", k_refused},
        RegexCase{"\\p{Script=Gr eek}", "a", k_refused}),
    (fw_test::NameFrom<&RegexCase::js, &RegexCase::subject>{}));

INSTANTIATE_TEST_SUITE_P(
    Structure, JsRegex,
    ::testing::Values(RegexCase{"(?<x>a)\\k<x>", "aa", true}, RegexCase{"\\k<x>(?<x>a)", "a", true},
                      RegexCase{"\\k<y>(?<x>a)", "a", k_refused},
                      RegexCase{"(?<x>a)(?<x>b)", "ab", k_refused},
                      RegexCase{"a(?=b)b", "ab", true}, RegexCase{"(?<=a)b", "b", false},
                      RegexCase{"(?=a)*", "", k_refused}, RegexCase{"a{2,3}", "aaa", true},
                      RegexCase{"a{3,2}", "aaa", k_refused}, RegexCase{"a{", "a{", k_refused},
                      RegexCase{"a}", "a}", k_refused}, RegexCase{"]", "]", k_refused},
                      RegexCase{"*", "", k_refused}, RegexCase{"(?R)", "", k_refused},
                      RegexCase{"(?i:a)", "A", k_refused}, RegexCase{"a|", "", true},
                      RegexCase{"$", "\n", false}, RegexCase{"(?:a)", "a", true}),
    (fw_test::NameFrom<&RegexCase::js, &RegexCase::subject>{}));

TEST(JsRegex, CountsTheCapturesItEmits) {
  unsigned names = 0;
  EXPECT_EQ(translate_js_regex("(?<x>a)(?:b)(?<y>c)", names).captures, 2U);
  EXPECT_EQ(names, 2U);
  EXPECT_EQ(translate_js_regex("a(?=b)", names).captures, 0U);
}

}  // namespace
