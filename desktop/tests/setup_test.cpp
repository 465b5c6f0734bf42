/*
 * Tests startup: has_hidden_flag on the argument list, the site start address, and what setup
 * leaves in the headless platform. That covers a visible 1280 by 820 window with the rail and site
 * views in that order, plus the tray. It also checks a hidden start, views kept in logical pixels
 * at scale factor 2, and that an injected fault in any setup step makes startup fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "bridge/site_script.hpp"
#include "shell/setup.hpp"

namespace quorvane {
namespace {

using testing::AppTest;

// Every argument is checked, including the program path, and only an exact byte match counts. The
// ten-byte case with an embedded NUL shows the comparison uses the full string length rather than
// stopping at the NUL.
TEST(HiddenFlag, OnlyTheExactWholeArgumentHides) {
  struct Case {
    std::vector<std::string> args;
    bool hidden;
  };
  const std::vector<Case> cases = {
      {{"quorvane"}, false},
      {{"quorvane", "--hidden"}, true},
      {{"--hidden"}, true},  // the program path counts too
      {{"quorvane", "--verbose", "--hidden", "x"}, true},
      {{"quorvane", "--Hidden"}, false},
      {{"quorvane", "--HIDDEN"}, false},
      {{"quorvane", "--hidden=1"}, false},
      {{"quorvane", "-hidden"}, false},
      {{"quorvane", "--hidden "}, false},
      {{"quorvane", " --hidden"}, false},
      {{"quorvane", std::string("--hidden\0x", 10)}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_hidden_flag(c.args), c.hidden) << ::testing::PrintToString(c.args);
  }
}

// The version goes into the query as given, after the fixed app=mac parameter.
TEST(SiteAddress, CarriesTheVersionUnescaped) {
  EXPECT_EQ(site_start_address("quorva.example", "1.0.1"),
            "https://quorva.example/app?app=mac&appv=1.0.1");
}

TEST_F(AppTest, SetupMakesTheWindowViewsAndTray) {
  ASSERT_TRUE(start().ok());
  const auto window = main_window();
  EXPECT_EQ(window.title, "Quorvane");
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(window.inner_size, (fw::PhysicalSize{1280, 820}));
  ASSERT_TRUE(window.min_inner_size.has_value());
  EXPECT_EQ(*window.min_inner_size, (fw::LogicalSize{480, 560}));
  EXPECT_TRUE(window.quit_shortcut);  // the only way to quit where no tray host runs
  ASSERT_EQ(window.views.size(), 2U);
  EXPECT_EQ(window.views[0].label, "rail");
  EXPECT_EQ(window.views[1].label, "quorva");

  const auto rail = view("rail");
  EXPECT_EQ(rail.url, fw::asset_url("rail.html"));
  // The rail starts with width 0 at full height, so the site view fills the window until links
  // arrive.
  EXPECT_EQ(rail.bounds, (fw::LogicalRect{0, 0, 0, 820}));
  EXPECT_TRUE(rail.drop_handler);
  EXPECT_FALSE(rail.has_navigation_hook || rail.has_download_hook);
  // Only the site view gets tab tools, meaning find-in-page labels and an open-in-browser entry.
  EXPECT_FALSE(rail.tab_tools.has_value()) << "the strip is no tab";

  const auto site = view("quorva");
  EXPECT_EQ(site.url, testing::service_url("/app?app=mac&appv=1.0.1"));
  EXPECT_EQ(site.bounds, (fw::LogicalRect{0, 0, 1280, 820}));
  EXPECT_FALSE(site.drop_handler);
  EXPECT_FALSE(site.has_title_hook);
  ASSERT_TRUE(site.tab_tools.has_value());
  EXPECT_EQ(site.tab_tools->match_of, "daripada");
  EXPECT_EQ(site.tab_tools->no_matches, "Tiada padanan");
  EXPECT_EQ(site.tab_tools->open_in_browser, "Buka dalam pelayar");
  EXPECT_TRUE(site.has_navigation_hook && site.has_new_window_hook && site.has_download_hook);
  ASSERT_FALSE(site.init_scripts.empty());
  // The last init script must be the site script for the service host, injected only into the top
  // frame.
  EXPECT_EQ(site.init_scripts.back().source, site_init_script(kServiceHost));
  EXPECT_TRUE(site.init_scripts.back().top_frame_only);

  const auto tray = platform().tray("main");
  ASSERT_TRUE(tray.has_value());
  EXPECT_EQ(tray->tooltip, "Quorvane");
  EXPECT_FALSE(tray->menu_on_left_click);
  ASSERT_TRUE(tray->icon.has_value());
  EXPECT_EQ(tray->icon->width, 32U);
  EXPECT_EQ(tray->icon->height, 32U);
  EXPECT_TRUE(tray->menu.has_value());
}

TEST_F(AppTest, HiddenStartMakesEverythingButShowsNothing) {
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  const auto window = main_window();
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(window.views.size(), 2U);
  // A hidden start still builds both views, loads the site and makes the tray; only the window
  // stays hidden.
  EXPECT_EQ(view("quorva").url, testing::service_url("/app?app=mac&appv=1.0.1"));
  EXPECT_TRUE(platform().tray("main").has_value());
}

TEST_F(AppTest, ScaleTwoPlacesViewsInLogicalPixels) {
  fw::headless::set_default_scale_factor(2.0);
  ASSERT_TRUE(start().ok());
  // At scale 2 the physical size doubles to 2560 by 1640, while view bounds stay 1280 by 820
  // logical.
  EXPECT_EQ(main_window().inner_size, (fw::PhysicalSize{2560, 1640}));
  EXPECT_EQ(view("quorva").bounds, (fw::LogicalRect{0, 0, 1280, 820}));
  EXPECT_EQ(view("rail").bounds, (fw::LogicalRect{0, 0, 0, 820}));
}

TEST_F(AppTest, EveryFailingStepEndsSetupWithAnError) {
  using fw::headless::Fault;
  for (const Fault fault : {Fault::CreateWindow, Fault::WindowSize, Fault::ScaleFactor,
                            Fault::CreateView, Fault::CreateTray, Fault::CreateMenuItem,
                            Fault::SetTrayMenu}) {
    auto builder = make_app_builder();
    // The hook arms the fault on the platform before running the normal setup, so the failing step
    // is hit during setup itself.
    fw::set_setup_hook(builder, [fault](const fw::AppRef& app) {
      fw::headless::platform(app).fail(fault);
      return setup_app_with_args(app, {"quorvane"});
    });
    EXPECT_FALSE(start_with(std::move(builder)).ok()) << static_cast<int>(fault);
    // TearDown is called by hand so each fault starts from a fresh app, instead of only once after
    // the test body.
    TearDown();
  }
}

}  // namespace
}  // namespace quorvane
