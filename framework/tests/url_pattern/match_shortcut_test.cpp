// A component's match-only test (fixed text and a lone "*" skip the expression) must answer as
// the full match does, on every kind of input the expression treats specially.
#include <gtest/gtest.h>

#include <string>

#include "case_names.hpp"
#include "url_pattern/component.hpp"

namespace {

using namespace fw::url_pattern_detail;

std::string as_is(std::string_view text) {
  return std::string(text);
}

struct ShortcutCase {
  const char* pattern;
  bool ignore_case;
  MatchShortcut shortcut;
  bool path = false;  // the pathname's options: "/" delimits and prefixes
};

class ComponentShortcut : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(ComponentShortcut, AgreesWithTheFullMatch) {
  const auto& c = GetParam();
  PatternOptions options = c.path ? pathname_options() : default_options();
  options.ignore_case = c.ignore_case;
  const Component component = compile_component(c.pattern, as_is, options);
  EXPECT_EQ(component.shortcut, c.shortcut);
  const std::string inputs[] = {
      "",
      "abc",
      "ABC",
      "abcd",
      "ab",
      "a\nb",
      "a\rb",
      "\n",
      "caf\xC3\xA9",
      "a\xE2\x80\xA8z",
      "a\xE2\x80\xA9z",
      "\xFF",
      "ab\xC3",
      std::string("a\0b", 3),
      "/",
      "/a/b",
      "/a\nb",
      "/\xC3\xA9",
      "x/a",
      "a/",
      "axb",
      "aXYZb",
      "a\rb\n",
      "/A",
  };
  for (const auto& input : inputs) {
    EXPECT_EQ(component.matches(input), component.match_result(input).has_value())
        << c.pattern << " against \"" << input << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, ComponentShortcut,
                         ::testing::Values(ShortcutCase{"*", false, MatchShortcut::any_line},
                                           ShortcutCase{"*", true, MatchShortcut::any_line},
                                           ShortcutCase{"abc", false, MatchShortcut::exact},
                                           ShortcutCase{"", false, MatchShortcut::exact},
                                           ShortcutCase{"abc", true, MatchShortcut::none},
                                           ShortcutCase{"ab*", false, MatchShortcut::none},
                                           ShortcutCase{"*?", false, MatchShortcut::none},
                                           ShortcutCase{"(.*)", false, MatchShortcut::any_line},
                                           ShortcutCase{"(a.*)", false, MatchShortcut::none},
                                           ShortcutCase{":name", false, MatchShortcut::none},
                                           ShortcutCase{"{abc}?", false, MatchShortcut::none},
                                           ShortcutCase{"{a*b}", false, MatchShortcut::any_line},
                                           ShortcutCase{"/*", false, MatchShortcut::any_line, true},
                                           ShortcutCase{"/*", true, MatchShortcut::none, true},
                                           ShortcutCase{"/*?", false, MatchShortcut::none, true}),
                         [](const auto& param_info) {
                           const ShortcutCase& c = param_info.param;
                           return fw_test::case_name({c.pattern}) +
                                  (c.ignore_case ? "_ignoring_case" : "") +
                                  (c.path ? "_in_a_path" : "");
                         });

}  // namespace
