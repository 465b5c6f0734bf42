#include "fw/glob.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

struct GlobCase {
  const char* pattern;
  const char* text;
  bool matches;
};

class Glob : public ::testing::TestWithParam<GlobCase> {};

TEST_P(Glob, MatchesTheWholeLabel) {
  const auto& c = GetParam();
  EXPECT_EQ(fw::glob_match(c.pattern, c.text), c.matches)
      << "'" << c.pattern << "' vs '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Labels, Glob,
    ::testing::Values(GlobCase{"quorva", "quorva", true}, GlobCase{"quorva", "Quorva", false},
                      GlobCase{"quorva", "quorva2", false}, GlobCase{"quorva", "quorv", false},
                      GlobCase{"quorva", "", false}, GlobCase{"rail", "quorva", false},
                      GlobCase{"bm-*", "bm-12", true}, GlobCase{"bm-*", "bm-", true},
                      GlobCase{"bm-*", "bm", false}, GlobCase{"bm-*", "xbm-1", false},
                      GlobCase{"*", "", true}, GlobCase{"", "", true}, GlobCase{"", "a", false},
                      GlobCase{"**", "anything", true}),
    (fw_test::NameFrom<&GlobCase::pattern, &GlobCase::text>{}));

INSTANTIATE_TEST_SUITE_P(
    Wildcards, Glob,
    ::testing::Values(GlobCase{"b?-1", "bm-1", true}, GlobCase{"b?-1", "b-1", false},
                      GlobCase{"?", "\xC3\xA9", true},  // one code point, two bytes
                      GlobCase{"??", "\xC3\xA9", false}, GlobCase{"*a*b", "xxaxxaxb", true},
                      GlobCase{"*a*b", "xxaxxbxa", false}, GlobCase{"a*b*c", "abbbc", true},
                      GlobCase{"*-*-*", "a-b", false},
                      GlobCase{"*x", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}),
    (fw_test::NameFrom<&GlobCase::pattern, &GlobCase::text>{}));

INSTANTIATE_TEST_SUITE_P(
    ClassesAndEscapes, Glob,
    ::testing::Values(GlobCase{"bm-[0-9]", "bm-7", true}, GlobCase{"bm-[0-9]", "bm-x", false},
                      GlobCase{"[abc]x", "bx", true}, GlobCase{"[!abc]x", "bx", false},
                      GlobCase{"[^abc]x", "dx", true}, GlobCase{"[]]", "]", true},
                      GlobCase{"[a-]", "-", true},
                      GlobCase{"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true}, GlobCase{"[", "[", true},
                      GlobCase{"a[b", "a[b", true}, GlobCase{"\\*", "*", true},
                      GlobCase{"\\*", "x", false}, GlobCase{"\\?", "?", true},
                      GlobCase{"[\\]]", "]", true}, GlobCase{"a\\", "a\\", true},
                      GlobCase{"\\[a]", "[a]", true}),
    (fw_test::NameFrom<&GlobCase::pattern, &GlobCase::text>{}));

}  // namespace
