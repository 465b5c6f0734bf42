// What the desktop around the window does with the app: clicks on its notifications, docks
// that start late, and desktops without a tray host.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "app/state.hpp"
#include "app_fixture.hpp"
#include "fw/plugins.hpp"
#include "shell/lifecycle.hpp"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using DesktopServicesTest = testing::AppTest;

TEST_F(DesktopServicesTest, AClickOnAFeedNotificationShowsTheNotificationsPage) {
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  ASSERT_TRUE(call_from_site("notify", {{"title", "Peringatan"}, {"body", "Hantar"}}).ok());
  const auto shown = platform().notifications();
  ASSERT_EQ(shown.size(), 1U);
  ASSERT_FALSE(shown[0].click.empty());

  platform().notification_clicked(shown[0].click);
  const auto window = main_window();
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(window.minimized);
  EXPECT_TRUE(window.focused);
  const auto site = view(kSiteView);
  EXPECT_EQ(site.url, testing::service_url("/notifications"));
  EXPECT_TRUE(site.visible);
  EXPECT_EQ(active_label(), kSiteView);
}

TEST_F(DesktopServicesTest, AClickOnADownloadNoticeOpensTheFileOrShowsItsFolder) {
  ASSERT_TRUE(start().ok());
  const std::filesystem::path folder = "/home/u/Downloads";
  struct Case {
    std::optional<std::filesystem::path> saved;
    bool success;
    std::optional<std::string> opened;  // what a click hands to the opener
  };
  const std::vector<Case> cases = {
      {folder / "Laporan.PDF", true, (folder / "Laporan.PDF").string()},
      {folder / "foto.webp", true, (folder / "foto.webp").string()},
      // Anything else may be a program: a click only shows where it is.
      {folder / "pasang.sh", true, folder.string()},
      {folder / "report.pdf", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved->string());
    platform().download_finished(kSiteView, "https://x/f", c.saved, c.success);
    const auto shown = platform().notifications();
    ASSERT_FALSE(shown.empty());
    const auto before = platform().opened().size();
    platform().notification_clicked(shown.back().click);
    platform().flush();
    const auto opened = platform().opened();
    if (c.opened) {
      ASSERT_EQ(opened.size(), before + 1);
      EXPECT_EQ(opened.back(), *c.opened);
    } else {
      EXPECT_TRUE(shown.back().click.empty());
      EXPECT_EQ(opened.size(), before);
    }
  }
}

// A dock that starts after the count was sent hears it within a minute; a count on show costs
// one launcher signal a minute and nothing else.
TEST_F(DesktopServicesTest, TheLauncherHearsACountOnShowOnceAMinute) {
  ASSERT_TRUE(start().ok());
  ASSERT_TRUE(call_from_site("set_unread", {{"n", 3}}).ok());
  ASSERT_EQ(main_window().badge_sends, 1);
  const auto scripts = view(kRailView).scripts.size();

  ASSERT_TRUE(call_from_site("set_unread", {{"n", 3}}).ok());
  platform().advance_clock(59s);
  ASSERT_TRUE(call_from_site("set_unread", {{"n", 3}}).ok());
  EXPECT_EQ(main_window().badge_sends, 1);
  platform().advance_clock(1s);
  EXPECT_EQ(main_window().badge_sends, 2);
  EXPECT_EQ(main_window().badge, 3);
  platform().advance_clock(60s);
  EXPECT_EQ(main_window().badge_sends, 3);
  EXPECT_EQ(view(kRailView).scripts.size(), scripts);
  EXPECT_EQ(platform().tray(kMainTray)->tooltip, "Quorvane (3)");

  // A new count goes out at once and starts the minute over.
  platform().advance_clock(30s);
  ASSERT_TRUE(call_from_site("set_unread", {{"n", 4}}).ok());
  EXPECT_EQ(main_window().badge_sends, 4);
  platform().advance_clock(59s);
  EXPECT_EQ(main_window().badge_sends, 4);
  platform().advance_clock(1s);
  EXPECT_EQ(main_window().badge_sends, 5);
  EXPECT_EQ(main_window().badge, 4);

  // A cleared badge is not repeated.
  ASSERT_TRUE(call_from_site("set_unread", {{"n", 0}}).ok());
  platform().advance_clock(10min);
  EXPECT_EQ(main_window().badge_sends, 6);
  EXPECT_EQ(main_window().badge, std::nullopt);
}

TEST_F(DesktopServicesTest, WithoutATrayHostACloseMinimisesUntilAHostAppears) {
  ASSERT_TRUE(start().ok());
  platform().tray_host_changed(false);
  EXPECT_FALSE(platform().request_close(kMainWindow));
  auto window = main_window();
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.minimized);

  platform().tray_host_changed(true);
  std::async(std::launch::async, [this] {
    second_instance_callback(app(), {"quorvane"}, "/");
  }).get();
  ASSERT_FALSE(main_window().minimized);
  EXPECT_FALSE(platform().request_close(kMainWindow));
  window = main_window();
  EXPECT_FALSE(window.visible);
  // The window is never closed: the site view goes on polling.
  EXPECT_EQ(window.views.size(), 2U);

  // Brought back, it is no longer hidden: the host going leaves it as it is.
  std::async(std::launch::async, [this] { second_instance_callback(app(), {"quorvane"}, "/"); }).get();
  platform().tray_host_changed(false);
  window = main_window();
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(window.minimized);
}

TEST_F(DesktopServicesTest, AWindowHiddenInTheTrayIsMinimisedWhenTheHostGoes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool close_first;
  };
  const std::vector<Case> cases = {
      {"started with --hidden", {"quorvane", "--hidden"}, false},
      {"closed to the tray", {"quorvane"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(start(c.args).ok());
    if (c.close_first) (void)platform().request_close(kMainWindow);
    ASSERT_FALSE(main_window().visible);
    platform().tray_host_changed(false);
    auto window = main_window();
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.minimized);
    EXPECT_FALSE(window.focused);
    // A second start still raises it.
    std::async(std::launch::async, [this] {
      second_instance_callback(app(), {"quorvane"}, "/");
    }).get();
    window = main_window();
    EXPECT_FALSE(window.minimized);
    EXPECT_TRUE(window.focused);
    // The host going again leaves a shown window alone.
    platform().tray_host_changed(true);
    platform().tray_host_changed(false);
    EXPECT_FALSE(main_window().minimized);
    TearDown();
  }
}

}  // namespace
}  // namespace quorvane
