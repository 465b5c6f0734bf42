/*
 * Checks the Exec line of the autostart desktop entry by reading it back with the separate parser
 * in exec_parser.hpp. Argument vectors full of quotes, percent signs, shell characters,
 * backslashes, control characters and non-ASCII text must come back unchanged, and the exact
 * quoting of single arguments is pinned down.
 */
#include <gtest/gtest.h>

#include "core/autostart/desktop_entry.hpp"
#include "exec_parser.hpp"

namespace fw::detail {
namespace {

using Argv = std::vector<std::string>;

TEST(ExecLine, ArgvRoundTripsThroughTheEntry) {
  const Argv cases[] = {
      {"/usr/bin/quorvane", "--hidden"},
      {"/opt/My Apps/Quorvane", "--hidden"},
      {"/home/a\"b/q", "it's"},
      {"/x/100%/q", "%f", "%%", "50% off"},
      {"/x/$HOME/`id`/q", "$(rm -rf ~)", "a;b|c&d>e<f"},
      {"C:\\not\\windows", "\\", "\\\\", "end\\"},
      {"/x/tab\there", "new\nline", "cr\rhere"},
      {"/x/ünï €", ""},
      {"/x/=#[]", "  lead and trail  "},
  };
  for (const auto& argv : cases) {
    const auto entry = autostart_entry("Quorvane", argv);
    const auto exec = fw::testing::entry_value(entry, "Exec");
    ASSERT_TRUE(exec) << entry;
    // A raw newline would end the key's line, so newline, tab and carriage return inside arguments
    // must reach the file as escapes.
    EXPECT_EQ(exec->find('\n'), std::string::npos);
    const auto parsed = fw::testing::parse_exec(*exec);
    ASSERT_TRUE(parsed) << *exec;
    EXPECT_EQ(*parsed, argv) << *exec;
  }
}

TEST(ExecLine, QuotesEveryArgumentAsTheEntryRulesSay) {
  EXPECT_EQ(quote_exec_argument("--hidden"), "\"--hidden\"");
  EXPECT_EQ(quote_exec_argument("a\"b`c$d\\e"), "\"a\\\"b\\`c\\$d\\\\e\"");
  // A literal percent sign is doubled so that the desktop does not read it as a field code.
  EXPECT_EQ(quote_exec_argument("100%"), "\"100%%\"");
  // A backslash inside quotes takes four in the file: string escapes apply first.
  EXPECT_EQ(exec_value({"a\\b"}), "\"a\\\\\\\\b\"");
}

TEST(ExecLine, EntryNamesTheAppAndIsAnApplication) {
  const auto entry = autostart_entry("Quorvane", {"/usr/bin/quorvane", "--hidden"});
  EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n"));
  EXPECT_EQ(fw::testing::entry_value(entry, "Type"), "Application");
  EXPECT_EQ(fw::testing::entry_value(entry, "Name"), "Quorvane");
  EXPECT_EQ(fw::testing::entry_value(entry, "Exec"), "\"/usr/bin/quorvane\" \"--hidden\"");
}

}  // namespace
}  // namespace fw::detail
