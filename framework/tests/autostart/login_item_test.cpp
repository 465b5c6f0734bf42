/*
 * Drives the autostart plugin through a built app. Each test points HOME and XDG_CONFIG_HOME into
 * its own temporary folder, builds an app named Quorvane, and then enables, disables and queries
 * the login item. The state is read as whether the .desktop file exists, and the Exec line is
 * parsed back with the entry parser. The folder follows XDG_CONFIG_HOME and falls back to
 * HOME/.config when that is unset, empty or relative. Calls fail without the plugin, and for a
 * name that would leave the autostart folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "exec_parser.hpp"
#include "fw/app.hpp"
#include "fw/context.hpp"
#include "fw/plugins.hpp"

namespace fw {
namespace {

namespace fs = std::filesystem;

// HOME and XDG_CONFIG_HOME point into a fresh folder for every test.
class LoginItem : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the counter give each test, and each test process, a folder of its own.
    static int counter = 0;
    m_root = fs::temp_directory_path() /
             ("fw-autostart-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(m_root / "home");
    ::setenv("HOME", (m_root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);  // not made yet: enable makes it
  }
  void TearDown() override {
    // The app is released first, so it is gone before the folder it writes to is removed.
    m_app.reset();
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of TearDown.
    fs::remove_all(m_root, ignored);
  }

  // The returned handle refers into m_app and is valid only until m_app is reset or replaced.
  const AppRef& start(AutostartOptions options, bool with_plugin = true) {
    auto builder = new_app_builder();
    if (with_plugin) register_plugin(builder, autostart_plugin(std::move(options)));
    AppContext context;
    context.app_config.product_name = "Quorvane";
    auto app = build_app(std::move(builder), std::move(context));
    EXPECT_TRUE(app) << app.error().message;
    m_app.emplace(std::move(*app));
    return m_app->handle();
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

  fs::path m_root;
  std::optional<App> m_app;
};

TEST_F(LoginItem, EnableDisableAndState) {
  // The options are launcher kind, extra arguments and an optional name. Even with LaunchAgent as
  // the kind, the entry written here is a .desktop file under XDG_CONFIG_HOME.
  const auto& app = start({LauncherKind::LaunchAgent, {"--hidden"}, std::nullopt});
  const auto entry = m_root / "config" / "autostart" / "Quorvane.desktop";
  ASSERT_TRUE(login_item_enabled(app));
  // The query succeeds before the autostart folder exists, and it reports false.
  EXPECT_FALSE(*login_item_enabled(app));

  ASSERT_TRUE(enable_login_item(app));
  EXPECT_TRUE(*login_item_enabled(app));
  ASSERT_TRUE(fs::exists(entry));
  const auto exec = testing::entry_value(read(entry), "Exec");
  ASSERT_TRUE(exec);
  const auto argv = testing::parse_exec(*exec);
  ASSERT_TRUE(argv) << *exec;
  // The first argument is the running executable, read here through /proc/self/exe, and the
  // configured extra arguments follow it.
  EXPECT_EQ(*argv, (std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), "--hidden"}));

  ASSERT_TRUE(enable_login_item(app));  // again: rewritten, still one entry
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

  ASSERT_TRUE(disable_login_item(app));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(*login_item_enabled(app));
  EXPECT_TRUE(disable_login_item(app));  // a missing entry is fine
}

TEST_F(LoginItem, StateIsTheFileItself) {
  const auto& app = start({LauncherKind::LaunchAgent, {"--hidden"}, std::nullopt});
  const auto entry = m_root / "config" / "autostart" / "Quorvane.desktop";
  fs::create_directories(entry.parent_path());
  std::ofstream(entry) << "[Desktop Entry]\n";  // made by someone else
  // Any file at the path counts as enabled, whatever it holds.
  EXPECT_TRUE(*login_item_enabled(app));
  fs::remove(entry);
  EXPECT_FALSE(*login_item_enabled(app));
}

TEST_F(LoginItem, ConfigFolderFollowsTheEnvironment) {
  const auto& app = start({LauncherKind::LaunchAgent, {"--hidden"}, std::nullopt});
  // Unset, empty and relative values all lead to HOME/.config.
  for (const char* config : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    if (config == nullptr) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", config, 1);
    }
    ASSERT_TRUE(enable_login_item(app));
    const auto entry = m_root / "home" / ".config" / "autostart" / "Quorvane.desktop";
    EXPECT_TRUE(fs::exists(entry)) << (config ? config : "(unset)");
    ASSERT_TRUE(disable_login_item(app));
    EXPECT_FALSE(fs::exists(entry));
  }
}

TEST_F(LoginItem, NameAndArgumentsComeFromTheOptions) {
  const auto& app = start({LauncherKind::AppleScript, {"--hidden", "100% \"sure\""}, "My App"});
  ASSERT_TRUE(enable_login_item(app));
  // A given name replaces the product name in both the file name and the Name key.
  const auto entry = m_root / "config" / "autostart" / "My App.desktop";
  const auto text = read(entry);
  EXPECT_EQ(testing::entry_value(text, "Name"), "My App");
  const auto argv = testing::parse_exec(*testing::entry_value(text, "Exec"));
  ASSERT_TRUE(argv);
  // There are three arguments: the executable, then both extras. The second extra must keep its
  // percent sign and quotes.
  ASSERT_EQ(argv->size(), 3U);
  EXPECT_EQ((*argv)[1], "--hidden");
  EXPECT_EQ((*argv)[2], "100% \"sure\"");
}

TEST_F(LoginItem, ErrorsWithoutThePluginOrWithABadName) {
  const auto& bare = start({}, false);
  EXPECT_FALSE(login_item_enabled(bare));
  EXPECT_FALSE(enable_login_item(bare));
  EXPECT_FALSE(disable_login_item(bare));
  // The first app is released before start builds the second one.
  m_app.reset();

  const auto& app = start({LauncherKind::LaunchAgent, {}, "../escape"});
  EXPECT_FALSE(enable_login_item(app));
  // The name is refused outright, and no file appears outside the autostart folder.
  EXPECT_FALSE(fs::exists(m_root / "config" / "escape.desktop"));
}

}  // namespace
}  // namespace fw
