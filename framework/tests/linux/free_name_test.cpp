// Free names for new files beside existing ones: "report (1).pdf" and on.
#include "core/paths/free_name.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "file_text.hpp"
#include "temp_folder.hpp"

namespace fw::detail {
namespace {

namespace fs = std::filesystem;

using linux_desktop::testing::file_text;

// Reads the length from each lead byte: below 0x80 is one byte, 110xxxxx is two, 1110xxxx is
// three, and anything else is four. Every following byte must match 10xxxxxx. Checking this shape
// is enough to catch a multi-byte letter cut in half.
bool valid_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
    // A sequence that runs past the end means the string was cut in the middle of a letter.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// The counter goes before the last dot only. A leading dot belongs to the stem, so ".bashrc" takes
// its counter at the end, and n = 0 returns the name unchanged.
TEST(NumberedName, PutsTheCounterBeforeTheLastExtension) {
  const struct {
    std::string name;
    unsigned n;
    std::string expected;
  } cases[] = {
      {"report.pdf", 0, "report.pdf"},
      {"report.pdf", 1, "report (1).pdf"},
      {"report.pdf", 12, "report (12).pdf"},
      {"README", 2, "README (2)"},
      {"archive.tar.gz", 1, "archive.tar (1).gz"},
      {".bashrc", 1, ".bashrc (1)"},
      {".config.json", 3, ".config (3).json"},
      {"report.", 1, "report (1)."},
      {"Laporan Mesyuarat.PDF", 1, "Laporan Mesyuarat (1).PDF"},
      {"rapport-été.pdf", 2, "rapport-été (2).pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_name(c.name, c.n), c.expected) << c.name;
}

TEST(NumberedName, ShortensALongStemToFitOneFileName) {
  // 251 + 4 = 255 bytes. Adding " (1)" needs 4 more bytes, so the stem is cut to 247, and the
  // result is 247 + 8 = 255 bytes.
  const std::string ascii = std::string(251, 'a') + ".pdf";  // exactly 255 bytes
  EXPECT_EQ(numbered_name(ascii, 1), std::string(247, 'a') + " (1).pdf");

  std::string wide;
  // With two-byte letters the cut must fall on a letter boundary: 255 − 8 leaves 247 bytes, an odd
  // number, so one more byte goes and 246 bytes remain, which is 123 whole letters.
  for (int i = 0; i < 126; ++i) wide += "\xc3\xa9";  // 252 bytes of two-byte letters
  const auto numbered = numbered_name(wide + ".pdf", 1);
  EXPECT_LE(numbered.size(), 255U);
  EXPECT_TRUE(numbered.ends_with(" (1).pdf"));
  EXPECT_TRUE(valid_utf8(numbered));
  EXPECT_EQ(numbered.size(), 246U + 8U);  // 123 whole letters
}

class ReserveFreeFile : public ::testing::Test {
 protected:
  // The names are sorted so the comparison does not depend on the order in which the folder is
  // read.
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempFolder temp{"qv-free-name"};
  fs::path folder = temp.path();
};

// Each case fills its files with distinct text and reserves a name. It then checks that the new
// file is empty, that no existing file changed and that nothing else appeared, before emptying the
// folder for the next case.
TEST_F(ReserveFreeFile, TakesTheFirstFreeNameAndLeavesEveryExistingFileAsItWas) {
  const struct {
    const char* what;
    std::vector<std::string> existing;
    std::string wanted;
    std::string expected;
    std::string companion_suffix;
  } cases[] = {
      {"free", {}, "report.pdf", "report.pdf", ""},
      {"taken", {"report.pdf"}, "report.pdf", "report (1).pdf", ""},
      {"one taken", {"report.pdf", "report (1).pdf"}, "report.pdf", "report (2).pdf", ""},
      {"first free wins", {"report (1).pdf"}, "report.pdf", "report.pdf", ""},
      {"gap", {"report.pdf", "report (2).pdf"}, "report.pdf", "report (1).pdf", ""},
      {"no extension", {"README"}, "README", "README (1)", ""},
      {"double extension", {"a.tar.gz"}, "a.tar.gz", "a.tar (1).gz", ""},
      {"hidden file", {".bashrc"}, ".bashrc", ".bashrc (1)", ""},
      {"companion taken", {"report.pdf.part"}, "report.pdf", "report (1).pdf", ".part"},
      {"companion free", {"report.pdf.part"}, "report.pdf", "report.pdf", ".other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : c.existing) std::ofstream(folder / name) << "mine: " << name;
    // With a companion suffix, a name also counts as taken when name + suffix exists, so
    // report.pdf.part pushes the result to report (1).pdf, while ".other" leaves report.pdf free.
    const auto reserved = reserve_free_file(folder / c.wanted, c.companion_suffix);
    ASSERT_TRUE(reserved.ok()) << reserved.error().message;
    EXPECT_EQ(reserved->path, folder / c.expected);
    EXPECT_TRUE(fs::is_regular_file(reserved->path));
    EXPECT_EQ(fs::file_size(reserved->path), 0U);
    for (const auto& name : c.existing) EXPECT_EQ(file_text(folder / name), "mine: " + name);
    auto expected_names = c.existing;
    expected_names.push_back(c.expected);
    std::sort(expected_names.begin(), expected_names.end());
    EXPECT_EQ(names(), expected_names);
    // Removing and recreating the folder gives the next case an empty folder at the same path.
    fs::remove_all(folder);
    fs::create_directory(folder);
  }
}

TEST_F(ReserveFreeFile, NeverFollowsOrTakesOverWhatStandsAtTheName) {
  // A directory holds the plain name and a dangling symlink holds the first numbered name; both
  // count as taken, and nothing may be created through the link.
  fs::create_directory(folder / "report.pdf");
  fs::create_symlink(folder / "target.pdf", folder / "report (1).pdf");  // dangling
  const auto reserved = reserve_free_file(folder / "report.pdf");
  ASSERT_TRUE(reserved.ok());
  EXPECT_EQ(reserved->path, folder / "report (2).pdf");
  EXPECT_FALSE(fs::exists(folder / "target.pdf"));
  EXPECT_TRUE(fs::is_directory(folder / "report.pdf"));
}

TEST_F(ReserveFreeFile, FailsWithoutCreatingAnythingWhenItCannot) {
  // The error message must name the path, so the "missing" folder shows up in it.
  const auto missing = reserve_free_file(folder / "missing" / "report.pdf");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("missing"), std::string::npos);
  // Paths with no file name part, that is empty, "." or "..", are refused.
  for (const fs::path& no_name : {folder / "", folder / ".", folder / ".."}) {
    EXPECT_FALSE(reserve_free_file(no_name).ok()) << no_name;
  }
  // None of the refused calls may leave anything behind.
  EXPECT_TRUE(names().empty());
}

TEST_F(ReserveFreeFile, ConcurrentCallersGetDistinctFiles) {
  // 24 threads race for the same name. The results must be exactly report.pdf plus report (1).pdf
  // through report (23).pdf.
  constexpr int kCallers = 24;
  std::mutex mutex;
  std::vector<fs::path> got;
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&] {
      auto reserved = reserve_free_file(folder / "report.pdf");
      // The lock guards got, which every thread appends to.
      const std::lock_guard lock(mutex);
      if (reserved.ok()) got.push_back(reserved->path);
    });
  }
  for (auto& caller : callers) caller.join();
  // The count shows that every call succeeded; the set comparison then shows that no two calls got
  // the same path.
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kCallers));
  std::set<fs::path> expected{folder / "report.pdf"};
  for (int n = 1; n < kCallers; ++n) expected.insert(folder / numbered_name("report.pdf", n));
  EXPECT_EQ(std::set<fs::path>(got.begin(), got.end()), expected);
}

// Release deletes only the empty file it made, and only if that file is still at the name; each
// block below leaves something different there.
TEST_F(ReserveFreeFile, ReleaseRemovesOnlyTheUntouchedReservation) {
  const auto untouched = reserve_free_file(folder / "a.pdf");
  ASSERT_TRUE(untouched.ok());
  release_reserved_file(*untouched);
  EXPECT_FALSE(fs::exists(folder / "a.pdf"));

  // Replaced by another file under the same name: that file stays.
  const auto replaced = reserve_free_file(folder / "b.pdf");
  ASSERT_TRUE(replaced.ok());
  std::ofstream(folder / "other") << "someone else's";
  // rename puts a different file at the same name, so release has to tell it apart from the file
  // it created.
  fs::rename(folder / "other", folder / "b.pdf");
  release_reserved_file(*replaced);
  EXPECT_EQ(file_text(folder / "b.pdf"), "someone else's");

  // Written to: no longer the empty file that was made.
  const auto written = reserve_free_file(folder / "c.pdf");
  ASSERT_TRUE(written.ok());
  std::ofstream(folder / "c.pdf", std::ios::app) << "content";
  release_reserved_file(*written);
  EXPECT_EQ(file_text(folder / "c.pdf"), "content");

  // Already gone: nothing to do.
  const auto gone = reserve_free_file(folder / "d.pdf");
  ASSERT_TRUE(gone.ok());
  fs::remove(folder / "d.pdf");
  release_reserved_file(*gone);
  // Only a.pdf, which was released, and d.pdf, which the test removed, are gone.
  EXPECT_EQ(names(), (std::vector<std::string>{"b.pdf", "c.pdf"}));
}

}  // namespace
}  // namespace fw::detail
