/*
 * Tests the set_links command a site sends to replace the link strip. The list is first filtered
 * by keep_usable_links and stored in the Links state. Only when the filtered list differs from the
 * stored one does the app push a renderLinks script to the rail, redo the rail and site layout,
 * and rebuild the tray menu. Views opened from links whose open_in changed away from in-app are
 * then closed, and malformed arguments leave the state and the rail untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tray_menu.hpp"
#include "app_fixture.hpp"
#include "bridge/link_json.hpp"
#include "bridge/open_link.hpp"
#include "bridge/set_links.hpp"

namespace quorvane {
namespace {

using testing::AppTest;
using testing::web_link;

// Goes through write_link_list so each payload has the same JSON shape the site sends, not a
// hand-built one.
fw::Json as_json(const std::vector<Link>& links) { return fw::Json::parse(write_link_list(links)); }

class SetLinksTest : public AppTest {
 protected:
  // Calls the command the way the site does, wrapping the list under the required "links" key.
  fw::Answer set_links(const fw::Json& links) {
    return call_from_site("set_links", {{"links", links}});
  }
  std::vector<Link> stored() {
    auto& links = fw::state_of<Links>(app());
    // The Links state is shared with the command handler, so it is read under its mutex and
    // returned as a copy for comparison.
    const std::lock_guard lock(links.mutex);
    return links.links;
  }
  // Assumes the "main" tray exists and has a menu; it dereferences both without checking.
  std::size_t menu_size() { return platform().tray("main")->menu->items.size(); }
  void open(std::int64_t id) {
    open_link_by_id(app(), std::to_string(id));
    // Flushing runs the queued platform work, so the opened view exists before the next step.
    platform().flush();
  }
};

TEST(KeepUsableLinks, KeepsWebLinksUpToSixty) {
  std::vector<Link> links;
  for (int i = 0; i < 15; ++i) links.push_back({i, "", "ftp://x", "", "", "", false});
  for (int i = 15; i < 70; ++i) links.push_back(web_link(i));
  const auto kept = keep_usable_links(links);
  ASSERT_EQ(kept.size(), 55U);
  EXPECT_EQ(kept.front().id, 15);

  std::vector<Link> many(61, web_link(1));
  EXPECT_EQ(keep_usable_links(many).size(), 60U);

  const std::vector<std::pair<std::string, bool>> urls = {
      {"http://", true}, {"https://a", true}, {"HTTP://a", false}, {" https://a", false},
      {"//a", false}, {"mailto:a", false}, {"", false}};
  for (const auto& [url, kept_it] : urls) {
    EXPECT_EQ(keep_usable_links({{1, "", url, "", "", "", false}}).size(), kept_it ? 1U : 0U) << url;
  }
}

TEST_F(SetLinksTest, AChangeRendersLaysOutAndRebuildsTheMenu) {
  ASSERT_TRUE(start().ok());
  const auto links = std::vector<Link>{web_link(1, "Satu"), web_link(2, "Dua")};
  const auto answer = set_links(as_json(links));
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_TRUE(answer->is_null());
  EXPECT_EQ(stored(), links);
  // The guard makes the script a no-op if the rail page has not defined renderLinks yet.
  EXPECT_EQ(view("rail").scripts.back(),
            "window.renderLinks && window.renderLinks(" + write_link_list(links) + ")");
  // With two links the rail is 64 wide and the site view starts at x 64. The 12 menu items compare
  // with 10 when the list is emptied below.
  EXPECT_EQ(view("rail").bounds.width, 64);
  EXPECT_EQ(view("quorva").bounds.x, 64);
  EXPECT_EQ(menu_size(), 12U);
}

// A list equal to the stored one (after the unusable links are dropped) costs nothing: no strip
// script, no layout, no menu. Each case starts from marks that an update would overwrite.
TEST_F(SetLinksTest, OnlyAChangedListReachesTheStripLayoutAndMenu) {
  ASSERT_TRUE(start().ok());
  const std::vector<Link> one = {web_link(1, "Satu")};
  auto renamed = one;
  renamed[0].name = "Satu (baharu)";
  auto with_ftp = one;
  with_ftp.push_back({2, "Dua", "ftp://example.org/2", "", "", "app", false});
  struct Case {
    const char* what;
    std::vector<Link> stored;
    std::vector<Link> sent;
    bool changes;
  };
  const std::vector<Case> cases = {
      {"empty, then empty", {}, {}, false},
      {"the same list", one, one, false},
      {"the same usable links", one, with_ftp, false},
      {"a first list", {}, one, true},
      {"a new name", one, renamed, true},
      {"emptied", one, {}, true},
  };
  const auto tray = main_tray_icon(app());
  ASSERT_TRUE(tray.has_value());
  // Each case stores links directly, shrinks the rail to 10 by 10 and installs an empty tray menu.
  // A real update would overwrite all three, so a width still at 10 and an empty menu prove that
  // nothing ran.
  for (const auto& [what, stored_links, sent, changes] : cases) {
    store_links(stored_links);
    ASSERT_TRUE(fw::set_view_bounds(*fw::find_view(app(), kRailView), {0, 0, 10, 10}).ok());
    auto mark = fw::new_menu(app(), {});
    ASSERT_TRUE(mark.ok());
    ASSERT_TRUE(fw::set_tray_menu(*tray, std::move(*mark)).ok());
    const auto scripts = view("rail").scripts.size();

    const auto answer = set_links(as_json(sent));
    ASSERT_TRUE(answer.ok()) << what;
    EXPECT_TRUE(answer->is_null()) << what;
    EXPECT_EQ(stored(), keep_usable_links(sent)) << what;
    const auto rail = view("rail");
    // A change adds exactly one script, holding the filtered list.
    ASSERT_EQ(rail.scripts.size(), scripts + (changes ? 1 : 0)) << what;
    if (changes) {
      EXPECT_EQ(rail.scripts.back(), "window.renderLinks && window.renderLinks(" +
                                         write_link_list(keep_usable_links(sent)) + ")")
          << what;
    }
    EXPECT_EQ(rail.bounds.width == 10, !changes) << what << ": layout";
    EXPECT_EQ(menu_size() == 0, !changes) << what << ": tray menu";
  }
}

TEST_F(SetLinksTest, ChangesCloseViewsThatNoLongerOpenInTheApp) {
  ASSERT_TRUE(start().ok());
  auto in_app = web_link(1, "Kekal");
  auto to_browser = web_link(2, "Ke pelayar");
  auto other = web_link(3, "Lain");
  other.open_in = "";
  ASSERT_TRUE(set_links(as_json({in_app, to_browser, other})).ok());
  // Opening 1, 3 and then 2 leaves bm-2 in front, so the test can check what is shown after bm-2
  // closes.
  open(1);
  open(3);
  open(2);
  EXPECT_EQ(active_label(), "bm-2");

  to_browser.open_in = "browser";
  in_app.name = "Kekal (baharu)";
  ASSERT_TRUE(set_links(as_json({in_app, to_browser, other})).ok());
  platform().flush();
  EXPECT_TRUE(platform().view("bm-1").has_value()) << "an app link keeps its view";
  EXPECT_FALSE(platform().view("bm-2").has_value());
  EXPECT_FALSE(platform().view("bm-3").has_value()) << "open_in other than app closes on a change";
  EXPECT_EQ(active_label(), "quorva") << "the view on show went, so the site is shown";
  EXPECT_TRUE(view("quorva").visible);
  // Item 4 of the rebuilt menu carries the first link's new name, which proves the rename reached
  // the menu.
  EXPECT_EQ(platform().tray("main")->menu->items[4].text, "Kekal (baharu)");

  // Emptying the list closes the last link view, collapses the rail to width 0 and leaves 10 menu
  // items.
  ASSERT_TRUE(set_links(fw::Json::array()).ok());
  EXPECT_FALSE(platform().view("bm-1").has_value());
  EXPECT_EQ(view("rail").bounds.width, 0);
  EXPECT_EQ(menu_size(), 10U);
}

TEST_F(SetLinksTest, UnreadableListsChangeNothing) {
  ASSERT_TRUE(start().ok());
  const auto links = std::vector<Link>{web_link(5)};
  ASSERT_TRUE(set_links(as_json(links)).ok());
  const auto scripts = view("rail").scripts.size();

  const auto missing = call_from_site("set_links", fw::Json::object());
  ASSERT_FALSE(missing.ok());
  // An absent key fails argument decoding before any state is touched.
  EXPECT_EQ(missing.error().message,
            "invalid args `links` for command `set_links`: command set_links missing required key links");

  // A null where a bool belongs also fails decoding, so the stored list and the rail's script
  // count stay as they were.
  const auto shared_null = set_links(fw::Json::parse(
      R"([{"id":1,"name":"a","url":"https://a","color":"","letter":"","open_in":"","shared":null}])"));
  ASSERT_FALSE(shared_null.ok());
  EXPECT_TRUE(shared_null.error().message.starts_with("invalid args `links` for command `set_links`: "));
  EXPECT_EQ(stored(), links);
  EXPECT_EQ(view("rail").scripts.size(), scripts);
}

}  // namespace
}  // namespace quorvane
