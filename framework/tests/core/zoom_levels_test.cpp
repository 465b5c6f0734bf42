// Zoom levels kept per host: the steps, a file that comes back on the next start, and files that
// are missing or damaged, which mean 100% and never an error.
#include "core/zoom/zoom_levels.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/temp_folder.hpp"

namespace {

using fw::detail::ZoomLevels;

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ZoomSteps, MoveAlongTheUsualStepsWithinTheBounds) {
  struct Case {
    double from;
    double in;
    double out;
  };
  const Case cases[] = {
      {1.0, 1.1, 0.9},    {1.1, 1.2, 1.0},   {0.9, 1.0, 0.8},
      {1.33, 1.5, 1.2},   {1.25, 1.33, 1.2},  // between two steps: the nearer one each way
      {1.0999, 1.2, 1.0},                     // a step read back a hair off is that step
      {0.3, 0.5, 0.3},    {0.5, 0.67, 0.3},  {3.0, 3.0, 2.4},
      {2.4, 3.0, 2.0},    {0.1, 0.3, 0.3},   {5.0, 3.0, 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_DOUBLE_EQ(fw::detail::zoom_in_step(c.from), c.in);
    EXPECT_DOUBLE_EQ(fw::detail::zoom_out_step(c.from), c.out);
  }
}

TEST(ZoomLevels, KeepsLevelsPerHostAcrossAStartAndForgetsThoseBackAt100) {
  const fw::TempFolder folder("qv-zoom");
  const auto file = folder.path() / "app.id" / "zoom.json";  // the folder is made on first write
  {
    ZoomLevels levels(file);
    EXPECT_DOUBLE_EQ(levels.level("example.com"), 1.0);
    ASSERT_TRUE(levels.set("example.com", 1.5).ok());
    ASSERT_TRUE(levels.set("links.example.org", 0.67).ok());
    ASSERT_TRUE(levels.set("tiny.example", 0.05).ok());  // clamped
    EXPECT_FALSE(levels.set("", 1.2).ok());
  }
  {
    ZoomLevels again(file);
    EXPECT_DOUBLE_EQ(again.level("example.com"), 1.5);
    EXPECT_DOUBLE_EQ(again.level("links.example.org"), 0.67);
    EXPECT_DOUBLE_EQ(again.level("tiny.example"), 0.3);
    EXPECT_DOUBLE_EQ(again.level("other.example"), 1.0);
    ASSERT_TRUE(again.set("example.com", 1.0).ok());
  }
  EXPECT_EQ(read_text(file).find("\"example.com\""), std::string::npos) << read_text(file);
  EXPECT_DOUBLE_EQ(ZoomLevels(file).level("links.example.org"), 0.67);
  // Written through a temporary file that is renamed, so nothing else is left beside it.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    ++entries;
    EXPECT_EQ(entry.path(), file);
  }
  EXPECT_EQ(entries, 1);
}

TEST(ZoomLevels, AMissingOrDamagedFileMeans100EverywhereAndIsReplacedOnTheNextChange) {
  struct Case {
    const char* name;
    std::string text;
    double good_host;  // the level read for good.example
  };
  const Case cases[] = {
      {"empty", "", 1.0},
      {"cut short", R"({"good.example": 1.5, "bad.ex)", 1.0},
      {"not an object", R"([1.5, 2])", 1.0},
      {"binary", std::string("\0\xff\xfe{", 4), 1.0},
      {"bad entries skipped", R"({"good.example": 1.5, "word.example": "big", "huge.example": 1e300,
                                  "neg.example": -2, "null.example": null, "": 2})",
       1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fw::TempFolder folder("qv-zoom");
    const auto file = folder.path() / "zoom.json";
    std::ofstream(file, std::ios::binary) << c.text;
    ZoomLevels levels(file);
    EXPECT_DOUBLE_EQ(levels.level("good.example"), c.good_host);
    for (const char* host : {"word.example", "huge.example", "neg.example", "null.example", ""}) {
      EXPECT_DOUBLE_EQ(levels.level(host), 1.0) << host;
    }
    ASSERT_TRUE(levels.set("new.example", 1.2).ok());
    EXPECT_DOUBLE_EQ(ZoomLevels(file).level("new.example"), 1.2);
  }
  const fw::TempFolder folder("qv-zoom");
  EXPECT_DOUBLE_EQ(ZoomLevels(folder.path() / "none" / "zoom.json").level("good.example"), 1.0);
  // A folder where the file should be: read as missing, and the change fails without a crash.
  std::filesystem::create_directories(folder.path() / "dir.json");
  ZoomLevels on_folder(folder.path() / "dir.json");
  EXPECT_DOUBLE_EQ(on_folder.level("good.example"), 1.0);
  EXPECT_FALSE(on_folder.set("good.example", 1.5).ok());
}

}  // namespace
