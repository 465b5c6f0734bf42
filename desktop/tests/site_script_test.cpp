// The site script as the app builds it: the same text as the file, with the host in its guard.
#include "bridge/site_script.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {
namespace {

// Reads the script's source text from the tree under QV_SOURCE_DIR, in binary so line endings stay
// as they are; a missing file fails the test and yields an empty string.
std::string script_file() {
  std::ifstream in(std::filesystem::path(QV_SOURCE_DIR) / "desktop/src/bridge/site_script.js",
                   std::ios::binary);
  EXPECT_TRUE(in);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  // Each search resumes one byte past the last hit, so overlapping matches count too: "aa" in
  // "aaa" counts 2.
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

TEST(SiteScript, IsTheFileWithTheHostInTheGuard) {
  auto expected = script_file();
  const std::string mark = "'@SERVICE_HOST@'";
  // The placeholder must occur exactly once, so a single replace turns the file into the whole
  // expected script.
  ASSERT_EQ(count(expected, mark), 1U);
  expected.replace(expected.find(mark), mark.size(), "'quorva.example'");

  const auto script = site_init_script("quorva.example");
  EXPECT_EQ(script, expected);
  // The host occurs once, so it is used only in the guard and not anywhere else.
  EXPECT_EQ(count(script, "quorva.example"), 1U);
  EXPECT_NE(script.find("location.host !== 'quorva.example'"), std::string::npos);
}

TEST(SiteScript, EscapesTheHostForASingleQuotedLiteral) {
  struct Case {
    std::string host;
    std::string literal;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:8443", "'127.0.0.1:8443'"},
      {"", "''"},
      {"a'b", R"('a\'b')"},
      {R"(a\'b)", R"('a\\\'b')"},
      {"x');alert(1);('", R"('x\');alert(1);(\'')"},
      {"a\nb\rc\td", R"('a\x0ab\x0dc\x09d')"},
      {std::string("a\0b", 3), R"('a\x00b')"},
      {"a\x7f", R"('a\x7f')"},
      {"a\u2028b\u2029", R"('a\u2028b\u2029')"},
      {"kedai\u00e9.my", "'kedai\u00e9.my'"},  // other text stays as it is
  };
  for (const auto& c : cases) {
    const auto script = site_init_script(c.host);
    // Matching through ") return;" shows the literal closes where expected, so the injection case
    // stays one string.
    EXPECT_NE(script.find("location.host !== " + c.literal + ") return;"), std::string::npos)
        << c.literal;
  }
}

}  // namespace
}  // namespace quorvane
