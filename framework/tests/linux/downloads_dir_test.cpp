/*
 * Checks how the downloads folder and the XDG base folders are worked out from environment
 * variables and the user-dirs.dirs file. Each test gets a fresh temp folder holding a fake home
 * with a .config folder, plus a separate cfg folder. EnvVar sets or unsets HOME, XDG_CONFIG_HOME
 * and the other variables for one scope and puts them back afterwards. Table-driven cases use
 * SCOPED_TRACE so that a failure names its case.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/paths/user_dirs.hpp"
#include "fw/plugins.hpp"
#include "temp_folder.hpp"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope.
class EnvVar {
 public:
  // Saves the old value before changing anything; if the variable was unset, m_old stays empty, so
  // the destructor unsets it instead of setting it to an empty string.
  EnvVar(const char* name, std::optional<std::string> value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (m_old) setenv(m_name, m_old->c_str(), 1);
    else unsetenv(m_name);
  }
  // Copying or moving would give two objects that both restore the same variable in their
  // destructors, so all four are deleted.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;
  EnvVar(EnvVar&&) = delete;
  EnvVar& operator=(EnvVar&&) = delete;

 private:
  // Keeps the caller's pointer, not a copy, so the name must outlive the object; every caller here
  // passes a string literal.
  const char* m_name;
  std::optional<std::string> m_old;
};

class DownloadsDirTest : public ::testing::Test {
 protected:
  // Both folders must exist before a test writes user-dirs.dirs into them, because an ofstream
  // does not create parent folders.
  void SetUp() override {
    fs::create_directories(home / ".config");
    fs::create_directories(root / "cfg");
  }

  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before downloads_dir reads it.
  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

  // Members are initialised in declaration order, so root reads temp's path only after temp
  // exists, and home is built from root.
  TempFolder temp{"qv-downloads"};
  fs::path root = temp.path();
  fs::path home = root / "home";
};

TEST_F(DownloadsDirTest, ReadsTheUserDirsFileOrFallsBackToHomeDownloads) {
  const struct {
    const char* name;
    const char* file;  // null: no user-dirs.dirs
    std::string expected;
  } cases[] = {
      {"no file", nullptr, "HOME/Downloads"},
      {"home form", "XDG_DOWNLOAD_DIR=\"$HOME/Unduhan\"\n", "HOME/Unduhan"},
      {"nested, spaced", "# c\n  XDG_DOWNLOAD_DIR = \"$HOME/My Files/Muat turun\"\n", "HOME/My Files/Muat turun"},
      {"absolute", "XDG_DOWNLOAD_DIR=\"/srv/dl\"\n", "/srv/dl"},
      {"trailing slash", "XDG_DOWNLOAD_DIR=\"$HOME/Unduhan/\"\n", "HOME/Unduhan"},
      {"home itself", "XDG_DOWNLOAD_DIR=\"$HOME\"\n", "HOME"},
      {"escaped quote", "XDG_DOWNLOAD_DIR=\"$HOME/a\\\"b\"\n", "HOME/a\"b"},
      {"last one wins", "XDG_DOWNLOAD_DIR=\"$HOME/one\"\nXDG_DOWNLOAD_DIR=\"$HOME/two\"\n", "HOME/two"},
      {"other dirs only", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIRS=\"/x\"\n", "HOME/Downloads"},
      {"relative ignored", "XDG_DOWNLOAD_DIR=\"Downloads2\"\n", "HOME/Downloads"},
      {"other variable ignored", "XDG_DOWNLOAD_DIR=\"$USER/dl\"\n", "HOME/Downloads"},
      {"$HOMEX ignored", "XDG_DOWNLOAD_DIR=\"$HOMEX/dl\"\n", "HOME/Downloads"},
      {"unquoted ignored", "XDG_DOWNLOAD_DIR=$HOME/dl\n", "HOME/Downloads"},
      {"unterminated ignored", "XDG_DOWNLOAD_DIR=\"$HOME/dl\n", "HOME/Downloads"},
      {"commented out", "#XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n", "HOME/Downloads"},
  };
  // HOME points at the fake home and XDG_CONFIG_HOME is unset, so the lookup falls back to
  // home/.config/user-dirs.dirs.
  const EnvVar home_var("HOME", home.string());
  const EnvVar config_var("XDG_CONFIG_HOME", std::nullopt);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first stops one case's file from leaking into a later case that expects no
    // file; fs::remove does nothing when the file is absent.
    fs::remove(home / ".config" / "user-dirs.dirs");
    if (c.file) write(home / ".config" / "user-dirs.dirs", c.file);
    std::string expected = c.expected;
    // The placeholder HOME is swapped for the real fake-home path, so "HOME/Unduhan" becomes
    // home.string() + "/Unduhan".
    if (expected.starts_with("HOME")) expected = home.string() + expected.substr(4);
    const auto dir = downloads_dir();
    ASSERT_TRUE(dir.ok()) << dir.error().message;
    EXPECT_EQ(dir->string(), expected);
  }
}

TEST_F(DownloadsDirTest, XdgConfigHomeIsUsedOnlyWhenAbsolute) {
  // The two files name different folders, so the result shows which config folder was read.
  write(home / ".config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/from-default\"\n");
  write(root / "cfg" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/from-xdg\"\n");
  const EnvVar home_var("HOME", home.string());
  {
    const EnvVar config_var("XDG_CONFIG_HOME", (root / "cfg").string());
    EXPECT_EQ(downloads_dir()->string(), (home / "from-xdg").string());
  }
  // An empty value and the relative "cfg" both count as not set, so the default home/.config file
  // wins.
  for (const char* ignored : {"", "cfg"}) {
    const EnvVar config_var("XDG_CONFIG_HOME", std::string(ignored));
    EXPECT_EQ(downloads_dir()->string(), (home / "from-default").string()) << ignored;
  }
}

TEST_F(DownloadsDirTest, WithoutHomeVariableTheAccountsHomeIsUsed) {
  const EnvVar config_var("XDG_CONFIG_HOME", (root / "cfg").string());
  // XDG_CONFIG_HOME points at cfg, which has no user-dirs.dirs, so the result is always the
  // fallback Downloads folder; only its shape is checked, because the account's home is not known
  // here.
  for (const auto& value : {std::optional<std::string>{}, std::optional<std::string>{""},
                            std::optional<std::string>{"relative"}}) {
    const EnvVar home_var("HOME", value);
    const auto dir = downloads_dir();
    // Every account on this machine has a home in its password entry.
    ASSERT_TRUE(dir.ok()) << dir.error().message;
    EXPECT_TRUE(dir->is_absolute());
    EXPECT_EQ(dir->filename(), "Downloads");
  }
}

// Every base folder follows one rule: an absolute value wins, anything else means the default.
TEST_F(DownloadsDirTest, XdgBaseFoldersTakeOnlyAbsoluteValues) {
  // Each row pairs a variable with its resolver and its default below home, so one loop covers all
  // three.
  const struct {
    const char* variable;
    Result<fs::path> (*resolve)();
    const char* under_home;
  } bases[] = {
      {"XDG_CONFIG_HOME", detail::config_home, ".config"},
      {"XDG_DATA_HOME", detail::data_home, ".local/share"},
      {"XDG_CACHE_HOME", detail::cache_home, ".cache"},
  };
  const EnvVar home_var("HOME", home.string());
  for (const auto& base : bases) {
    SCOPED_TRACE(base.variable);
    // "~/dir" is included to show that no tilde expansion happens: it is treated like any other
    // relative value.
    for (const std::optional<std::string>& ignored :
         {std::optional<std::string>{}, std::optional<std::string>{""},
          std::optional<std::string>{"relative/dir"}, std::optional<std::string>{"~/dir"}}) {
      const EnvVar var(base.variable, ignored);
      const auto dir = base.resolve();
      ASSERT_TRUE(dir.ok()) << dir.error().message;
      EXPECT_EQ(*dir, home / base.under_home) << ignored.value_or("(unset)");
    }
    // The loop's EnvVar has already restored the variable, so this absolute value is the only one
    // in force.
    const EnvVar var(base.variable, (root / "set").string());
    EXPECT_EQ(*base.resolve(), root / "set");
  }
}

// Unlike the base folders, runtime_dir has no fallback: unset, empty or relative values give
// nullopt.
TEST(XdgRuntimeDir, HasNoDefaultAndTakesOnlyAnAbsoluteValue) {
  for (const auto& [value, expected] :
       std::vector<std::pair<std::optional<std::string>, std::optional<fs::path>>>{
           {std::nullopt, std::nullopt},
           {"", std::nullopt},
           {"run/user", std::nullopt},
           {"/run/user/1000", fs::path("/run/user/1000")},
       }) {
    const EnvVar var("XDG_RUNTIME_DIR", value);
    EXPECT_EQ(detail::runtime_dir(), expected) << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace fw
