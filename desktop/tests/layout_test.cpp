/*
 * Checks how the main window's views are laid out and switched on the headless platform. When
 * links are stored, the strip view ("rail") takes a 64-wide column at the left, and the site view
 * ("quorva") and every link view share the rest. show_view makes one content view visible, focused
 * and active, and tells the strip by script. Other tests cover strip_id_of_label, the refused
 * close, open_site_path and eval_in_rail, and check that these calls do nothing when the main
 * window was never made. Each TEST_F starts the app through the AppTest fixture before driving it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layout.hpp"
#include "app/names.hpp"
#include "app/state.hpp"
#include "app_fixture.hpp"
#include "fw/window.hpp"

namespace quorvane {
namespace {

using testing::AppTest;
using testing::web_link;

// Adds a hidden link view the way opening a link does, so layout and switching have one.
void add_link_view(const fw::AppRef& app, const std::string& label) {
  // An ASSERT in a void helper returns only from the helper, so a failure here marks the test
  // failed while the caller carries on.
  const auto window = fw::find_window(app, kMainWindow);
  ASSERT_TRUE(window.has_value());
  const auto url = fw::parse_url("https://example.org/");
  ASSERT_TRUE(url.has_value());
  // The view starts at x 64 with a fixed 800x600 size, so the layout test shows the relayout
  // replacing these bounds.
  ASSERT_TRUE(fw::add_child_view(*window, fw::new_view_builder(label, fw::ViewContent::external(*url)),
                                 {64, 0}, {800, 600})
                  .ok());
}

TEST_F(AppTest, LayoutFollowsTheLinksAndTheWindowSize) {
  struct Case {
    const char* what;
    bool links;
    fw::PhysicalSize size;
    fw::LogicalRect rail;
    fw::LogicalRect content;
  };
  // Worked rows: with links the strip is 64 wide and content gets 1280 - 64 = 1216, while with
  // none the strip has zero width and content takes all 1280. A 50-wide window still gives the
  // strip 64, and content is expected 1 wide rather than 50 - 64 = -14.
  const std::vector<Case> cases = {
      {"no links", false, {1280, 820}, {0, 0, 0, 820}, {0, 0, 1280, 820}},
      {"links", true, {1280, 820}, {0, 0, 64, 820}, {64, 0, 1216, 820}},
      {"narrower than the strip", true, {50, 700}, {0, 0, 64, 700}, {64, 0, 1, 700}},
      {"odd size", true, {1001, 601}, {0, 0, 64, 601}, {64, 0, 937, 601}},
  };
  ASSERT_TRUE(start().ok());
  add_link_view(app(), "bm-42");
  for (const auto& c : cases) {
    // The links change between rows in one running app, so each row also checks that the layout
    // follows the current link list, not the one at start.
    store_links(c.links ? std::vector<Link>{web_link(42)} : std::vector<Link>{});
    platform().resize(kMainWindow, c.size);  // the resize event lays the window out
    EXPECT_EQ(view("rail").bounds, c.rail) << c.what;
    EXPECT_EQ(view("quorva").bounds, c.content) << c.what;
    // bm-42 was added hidden and never shown, yet its bounds must match the content area.
    EXPECT_EQ(view("bm-42").bounds, c.content) << c.what << ": hidden views move too";
  }
}

TEST_F(AppTest, ScaleChangeLaysOutInLogicalPixels) {
  ASSERT_TRUE(start().ok());
  store_links({web_link(1)});
  // At scale 2 the physical inner size is halved to logical pixels before the strip is taken off:
  // a 2560-wide inner size would give content 2560 / 2 - 64 = 1216.
  platform().change_scale(kMainWindow, 2.0);
  const auto window = main_window();
  const double width = window.inner_size.width / 2.0;
  const double height = window.inner_size.height / 2.0;
  EXPECT_EQ(view("quorva").bounds, (fw::LogicalRect{64, 0, width - 64, height}));
  EXPECT_EQ(view("rail").bounds, (fw::LogicalRect{0, 0, 64, height}));
}

TEST_F(AppTest, FailedSizeReadLeavesTheLayoutAlone) {
  ASSERT_TRUE(start().ok());
  store_links({web_link(1)});
  // store_links does not lay the window out by itself, so the strip still has the zero width it
  // had at start, and a failing size read must leave it so.
  platform().fail(fw::headless::Fault::WindowSize);
  relayout_main_window(app());
  EXPECT_EQ(view("rail").bounds, (fw::LogicalRect{0, 0, 0, 820}));
}

TEST_F(AppTest, ShowViewSwitchesContentViewsAndTellsTheStrip) {
  ASSERT_TRUE(start().ok());
  add_link_view(app(), "bm-42");
  add_link_view(app(), "bm--7");

  show_view(app(), "bm-42");
  EXPECT_TRUE(view("bm-42").visible);
  EXPECT_TRUE(view("bm-42").focused);
  EXPECT_FALSE(view("bm--7").visible);
  EXPECT_FALSE(view("quorva").visible);
  EXPECT_TRUE(view("rail").visible) << "the strip is never shown or hidden";
  EXPECT_EQ(active_label(), "bm-42");
  // The id sent is what strip_id_of_label makes of the label. The window.railActive guard skips
  // the call when the strip page has not defined that function.
  EXPECT_EQ(view("rail").scripts.back(), R"(window.railActive && window.railActive("42"))");

  show_view(app(), "bm--7");
  // One "bm-" is stripped from bm--7 and the minus of the negative id stays, giving "-7".
  EXPECT_EQ(view("rail").scripts.back(), R"(window.railActive && window.railActive("-7"))");

  show_view(app(), "quorva");
  EXPECT_TRUE(view("quorva").visible);
  EXPECT_FALSE(view("bm-42").visible);
  EXPECT_EQ(view("rail").scripts.back(), R"(window.railActive && window.railActive("quorva"))");
}

TEST_F(AppTest, ShowViewWithAnUnknownLabelHidesEveryContentView) {
  ASSERT_TRUE(start().ok());
  // An unknown label still becomes active and reaches the strip, but it matches no view, so even
  // the site view is hidden.
  show_view(app(), "bm-999");
  EXPECT_FALSE(view("quorva").visible);
  EXPECT_TRUE(view("rail").visible);
  EXPECT_EQ(active_label(), "bm-999");
  EXPECT_EQ(view("rail").scripts.back(), R"(window.railActive && window.railActive("999"))");
}

TEST(StripId, StripsEveryLeadingBmPrefix) {
  EXPECT_EQ(strip_id_of_label("quorva"), "quorva");
  EXPECT_EQ(strip_id_of_label("bm-42"), "42");
  EXPECT_EQ(strip_id_of_label("bm--7"), "-7");
  // Prefixes are stripped again and again: bm-bm-5 becomes bm-5, then 5. A bare "bm" has no dash
  // and is left as it is.
  EXPECT_EQ(strip_id_of_label("bm-bm-5"), "5");
  EXPECT_EQ(strip_id_of_label("rail"), "rail");
  EXPECT_EQ(strip_id_of_label("bm"), "bm");
}

TEST_F(AppTest, WithoutTheWindowShowViewChangesNothing) {
  auto builder = make_app_builder();
  // This setup hook does nothing, so the main window and its views are never created.
  fw::set_setup_hook(builder, [](const fw::AppRef&) { return fw::Status{}; });
  ASSERT_TRUE(start_with(std::move(builder)).ok());
  show_view(app(), "bm-1");
  show_main_window(app());
  open_site_path(app(), "/app");
  relayout_main_window(app());
  // The active label keeps its starting "quorva" because show_view finds no window to work on.
  EXPECT_EQ(active_label(), "quorva");
  EXPECT_FALSE(platform().window(kMainWindow).has_value());
}

TEST_F(AppTest, CloseRequestHidesTheWindowAndKeepsItsPages) {
  ASSERT_TRUE(start().ok());
  // request_close returns false when the app refuses the close; the window is hidden instead, with
  // its two views (strip and site) kept.
  EXPECT_FALSE(platform().request_close(kMainWindow)) << "the close must be refused";
  auto window = main_window();
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(window.views.size(), 2U);
  const auto site_before = view("quorva").url;

  show_main_window(app());
  window = main_window();
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
  // The unchanged URL shows the site was not reloaded when the window came back.
  EXPECT_EQ(view("quorva").url, site_before);
}

TEST_F(AppTest, OpenSitePathLoadsShowsAndBringsTheWindowForward) {
  // Starting with --hidden shows that open_site_path itself makes the window visible and focused.
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  add_link_view(app(), "bm-3");
  show_view(app(), "bm-3");
  open_site_path(app(), "/links?add=1");
  const auto site = view("quorva");
  // The path is joined to the service address with its query kept.
  EXPECT_EQ(site.url, testing::service_url("/links?add=1"));
  EXPECT_TRUE(site.visible);
  EXPECT_FALSE(view("bm-3").visible);
  EXPECT_EQ(active_label(), "quorva");
  const auto window = main_window();
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
}

TEST_F(AppTest, EvalInRailRunsOnlyWhereTheStripExists) {
  ASSERT_TRUE(start().ok());
  eval_in_rail(app(), "window.x = 1");
  EXPECT_EQ(view("rail").scripts.back(), "window.x = 1");
  ASSERT_TRUE(fw::close_view(*fw::find_view(app(), "rail")).ok());
  eval_in_rail(app(), "window.y = 2");  // dropped, and nothing breaks
  // flush lets the close finish, so the check sees the strip gone and the dropped script caused no
  // failure.
  platform().flush();
  EXPECT_FALSE(platform().view("rail").has_value());
}

}  // namespace
}  // namespace quorvane
