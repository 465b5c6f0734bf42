// Link views that rest: the rule, and the app around it on the headless platform, whose clock
// only the tests move.
#include "app/link_rest.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "bridge/link_json.hpp"
#include "bridge/open_link.hpp"

namespace quorvane {
namespace {

using std::chrono::milliseconds;
using testing::AppTest;
using testing::web_link;

// The test for views a user would miss expects such a view to rest within this much time after the
// thing keeping it stops.
constexpr milliseconds kRecheck = kLinkViewRestAfter / 10;

TEST(MayRest, OnlyAViewLongOffShowThatItsUserWouldNotMiss) {
  const auto after = kLinkViewRestAfter;
  struct Case {
    const char* what;
    RestFacts facts;
    bool rests;
  };
  // Each case starts from a view that has been off show for the given time with the window shown;
  // each variant below changes one fact.
  const auto off = [](milliseconds off_show) {
    RestFacts facts;
    facts.off_show = off_show;
    facts.window_shown = true;
    return facts;
  };
  auto active_hidden = off(after);
  active_hidden.active = true;
  active_hidden.window_shown = false;
  auto active_shown = off(after * 6);
  active_shown.active = true;
  auto counted = off(after);
  counted.title_count = true;
  auto sounding = off(after);
  sounding.playing_audio = true;
  auto typed = off(after);
  typed.typed_input = true;
  auto hidden_window = off(after);
  hidden_window.window_shown = false;
  // Resting needs off_show of at least the rest time, with the boundary included, and no title
  // count, sound or typed input. Being the active view blocks it only while the window is shown:
  // active_shown is six times over the limit and still stays.
  const std::vector<Case> cases = {
      {"never off show", off(milliseconds(0)), false},
      {"a moment short", off(after - milliseconds(1)), false},
      {"exactly the rest time", off(after), true},
      {"an hour off show", off(std::chrono::hours(1)), true},
      {"another view shown, window hidden", hidden_window, true},
      {"the view on show, window hidden", active_hidden, true},
      {"the view on show", active_shown, false},
      {"a count in its title", counted, false},
      {"playing sound", sounding, false},
      {"typed form text", typed, false},
  };
  for (const auto& c : cases) EXPECT_EQ(may_rest(c.facts, after), c.rests) << c.what;
}

class LinkRestTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(start().ok());
  }
  void open(const std::string& id) {
    open_link_by_id(app(), id);
    // flush runs the work the open queued before the test looks at the views.
    platform().flush();
  }
  void advance(milliseconds by) {
    platform().advance_clock(by);
    platform().flush();
  }
  bool exists(const std::string& label) {
    platform().flush();
    return platform().view(label).has_value();
  }
  fw::Answer set_links(const std::vector<Link>& links) {
    // Goes through the site's set_links command, so the app's own handling of a new list runs, not
    // just a store.
    return call_from_site("set_links", {{"links", fw::Json::parse(write_link_list(links))}});
  }
};

TEST_F(LinkRestTest, AViewOffShowRestsAfterTheRestTimeAndOpensAgainAtItsLinksCurrentAddress) {
  store_links({web_link(1), web_link(2)});
  open("1");
  // Navigating bm-1 away from its link's address shows that the reopened view loads the link's
  // address, not where the view had been.
  ASSERT_TRUE(platform().navigate("bm-1", "https://example.org/1/deeper"));
  open("2");
  // One millisecond short of the rest time bm-1 still exists; the next millisecond ends it.
  advance(kLinkViewRestAfter - milliseconds(1));
  EXPECT_TRUE(exists("bm-1"));
  advance(milliseconds(1));
  EXPECT_FALSE(exists("bm-1"));
  EXPECT_TRUE(exists("bm-2")) << "the view on show never rests";
  EXPECT_TRUE(exists(kSiteView));
  EXPECT_TRUE(exists(kRailView));

  auto moved = web_link(1);
  moved.url = "https://example.org/moved";
  store_links({moved, web_link(2)});
  open("1");
  const auto again = view("bm-1");
  EXPECT_EQ(again.url, "https://example.org/moved");
  EXPECT_TRUE(again.visible);
  EXPECT_EQ(active_label(), "bm-1");
  EXPECT_EQ(view(kRailView).scripts.back(), R"(window.railActive && window.railActive("1"))");
  // After reopening, the view no longer counts as resting.
  EXPECT_FALSE(link_view_rests(app(), "bm-1"));
}

TEST_F(LinkRestTest, WithTheWindowHiddenTheViewOnShowRestsAndComesBackWithTheWindow) {
  store_links({web_link(1)});
  open("1");
  // With the window hidden even the active view rests. The active label stays bm-1, so the tray's
  // open brings the view back laid out in the content area, 1280 - 64 = 1216 wide.
  ASSERT_FALSE(platform().request_close(kMainWindow));
  advance(kLinkViewRestAfter);
  EXPECT_FALSE(exists("bm-1"));
  EXPECT_EQ(active_label(), "bm-1");

  platform().menu_click(kMainTray, "open");
  platform().flush();
  EXPECT_TRUE(main_window().visible);
  EXPECT_EQ(view("bm-1").url, web_link(1).url);
  EXPECT_TRUE(view("bm-1").visible);
  EXPECT_EQ(view("bm-1").bounds, (fw::LogicalRect{64, 0, 1216, 820}));
}

TEST_F(LinkRestTest, AViewItsUserWouldMissKeepsRunningUntilThatEnds) {
  struct Case {
    const char* what;
    std::function<void(fw::headless::Platform&, bool)> set;
  };
  // Each condition is turned on and held for three rest times, then turned off, and the view must
  // rest within kRecheck. A page whose activity query fails counts as missed.
  const std::vector<Case> cases = {
      {"a count in its title",
       [](fw::headless::Platform& p, bool on) { p.set_title("bm-1", on ? "(3) Peti" : "Peti"); }},
      {"sound",
       [](fw::headless::Platform& p, bool on) {
         p.set_activity("bm-1", {on, false});
       }},
      {"typed text",
       [](fw::headless::Platform& p, bool on) {
         p.set_activity("bm-1", {false, on});
       }},
      {"a page that can't answer",
       [](fw::headless::Platform& p, bool on) { p.fail(fw::headless::Fault::ViewActivity, on); }},
  };
  store_links({web_link(1), web_link(2)});
  for (const auto& c : cases) {
    // Opening both links each time makes bm-1 again and leaves it off show, since it rested at the
    // end of the previous case.
    open("1");
    open("2");
    c.set(platform(), true);
    advance(kLinkViewRestAfter * 3);
    EXPECT_TRUE(exists("bm-1")) << c.what;
    c.set(platform(), false);
    advance(kRecheck);
    EXPECT_FALSE(exists("bm-1")) << c.what;
  }
}

TEST_F(LinkRestTest, ShowingAViewAgainStartsItsRestTimeAfresh) {
  store_links({web_link(1), web_link(2)});
  open("1");
  open("2");
  // bm-1 is shown 1 s before it would rest and given a count, so it outlives twice the rest time.
  // Once the count is gone and it is shown again, the full rest time runs from that showing.
  advance(kLinkViewRestAfter - milliseconds(1000));
  open("1");
  platform().set_title("bm-1", "(1) Peti");
  open("2");
  advance(kLinkViewRestAfter * 2);
  ASSERT_TRUE(exists("bm-1"));
  open("1");
  platform().set_title("bm-1", "Peti");
  open("2");
  advance(kLinkViewRestAfter - milliseconds(1));
  EXPECT_TRUE(exists("bm-1"));
  advance(milliseconds(1));
  EXPECT_FALSE(exists("bm-1"));
}

TEST_F(LinkRestTest, SetLinksDropsARestingLinkAndTheWindowComesBackWithTheSite) {
  store_links({web_link(1), web_link(2)});
  open("1");
  open("2");
  ASSERT_FALSE(platform().request_close(kMainWindow));
  // With the window hidden both views rest, including the active bm-2.
  advance(kLinkViewRestAfter);
  ASSERT_FALSE(exists("bm-1"));
  ASSERT_FALSE(exists("bm-2"));

  // The new list drops link 2, so the active label falls back to the site view, only bm-1 stays
  // listed as resting, and opening 2 then makes no view.
  ASSERT_TRUE(set_links({web_link(1)}).ok());
  EXPECT_EQ(active_label(), kSiteView);
  EXPECT_EQ(resting_link_views(app()), std::vector<std::string>{"bm-1"});
  platform().menu_click(kMainTray, "open");
  platform().flush();
  EXPECT_TRUE(main_window().visible);
  EXPECT_TRUE(view(kSiteView).visible);
  EXPECT_FALSE(exists("bm-2"));
  open("2");
  EXPECT_FALSE(exists("bm-2"));
  open("1");
  EXPECT_TRUE(view("bm-1").visible);
}

}  // namespace
}  // namespace quorvane
