/*
 * Tests opening links, starting with parse_link_id and title_count as plain functions. On the
 * headless app, an app link gets one view labelled "bm-" plus its id, and a browser link goes to
 * the system opener. Ids that name nothing do nothing, and strip commands and tray items reach the
 * same opening code. A link view's title count badges the strip, and its new windows are denied
 * and passed outside. OpenLinkTest adds an open that flushes and a list of the main window's
 * link-view labels in order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "bridge/link_view.hpp"
#include "bridge/open_link.hpp"

namespace quorvane {
namespace {

using testing::AppTest;
using testing::web_link;

TEST(ParseLinkId, AcceptsOneSignAndDigitsOnly) {
  // Leading zeros and one sign are accepted. Whitespace, a second sign, hex and anything outside
  // int64 are refused; 9223372036854775808 is one past INT64_MAX.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"42", 42}, {"+42", 42}, {"042", 42}, {"-7", -7}, {"0", 0},
      {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt}, {"-9223372036854775809", std::nullopt},
      {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt}, {"--7", std::nullopt},
      {"+-7", std::nullopt}, {" 42", std::nullopt}, {"42 ", std::nullopt}, {"4 2", std::nullopt},
      {"0x2a", std::nullopt}, {"quorva", std::nullopt}};
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_link_id(text), value) << text;
}

TEST(TitleCount, ReadsTheLeadingCount) {
  // Only a count in parentheses at the start is read, after any Unicode spaces such as an em
  // space. Spaces inside and a plus next to the digits are allowed, and a missing ")" still reads.
  // A comma, a minus, a plus after a space, a doubled plus, empty parentheses or a value above
  // UINT32_MAX give 0.
  const std::vector<std::pair<std::string, std::uint32_t>> cases = {
      {"(3) Peti masuk", 3}, {"  (12+) Chat", 12}, {"( 5 ) Tugasan", 5}, {"(+5)", 5},
      {"(99+) Mesej", 99}, {"(5 +)", 0}, {"(1,234)", 0}, {"(-1) X", 0}, {"(4294967296) X", 0},
      {"(4294967295) X", 4294967295U}, {"(7", 7}, {"Peti masuk (3)", 0}, {"", 0},
      {"\xe2\x80\x83(8) em space first", 8}, {"(\xc2\xa0" "9\xc2\xa0)", 9}, {"(++5)", 0}, {"()", 0}};
  for (const auto& [title, n] : cases) EXPECT_EQ(title_count(title), n) << title;
}

class OpenLinkTest : public AppTest {
 protected:
  void open(const std::string& id) {
    open_link_by_id(app(), id);
    platform().flush();
  }
  std::vector<std::string> link_views() {
    std::vector<std::string> labels;
    for (const auto& v : main_window().views) {
      if (v.label.starts_with("bm-")) labels.push_back(v.label);
    }
    return labels;
  }
};

TEST_F(OpenLinkTest, AnAppLinkGetsOneViewThatFillsTheContentArea) {
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  auto link = web_link(42);
  store_links({link, web_link(-7)});
  // "042" parses to 42, so the view is labelled bm-42, not bm-042.
  open("042");
  const auto opened = view("bm-42");
  EXPECT_EQ(opened.url, link.url);
  // The app started hidden, yet the opened view fills 1216x820 and the window is shown.
  EXPECT_EQ(opened.bounds, (fw::LogicalRect{64, 0, 1216, 820}));
  EXPECT_TRUE(opened.visible);
  EXPECT_FALSE(opened.drop_handler);
  EXPECT_TRUE(opened.has_title_hook && opened.has_new_window_hook && opened.has_download_hook);
  EXPECT_FALSE(opened.has_navigation_hook);
  ASSERT_TRUE(opened.tab_tools.has_value());  // find, zoom, back, the link menu
  EXPECT_EQ(opened.tab_tools, view("quorva").tab_tools);
  EXPECT_EQ(active_label(), "bm-42");
  EXPECT_TRUE(main_window().visible);

  ASSERT_TRUE(platform().navigate("bm-42", "https://elsewhere.example/page"));
  // A second open of an open view only shows it, and "+42" reaches the same bm-42.
  open("+42");
  EXPECT_EQ(link_views(), (std::vector<std::string>{"bm-42"}));
  EXPECT_EQ(view("bm-42").url, "https://elsewhere.example/page") << "an open view is not reloaded";

  open("-7");
  // New link views are appended in opening order, and id -7 is labelled bm--7.
  EXPECT_EQ(link_views(), (std::vector<std::string>{"bm-42", "bm--7"}));
  EXPECT_FALSE(view("bm-42").visible);
}

TEST_F(OpenLinkTest, BrowserLinksGoToTheSystemAndNothingElseMoves) {
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  auto link = web_link(5);
  // The URL reaches the system opener with its letter case unchanged.
  link.url = "https://Example.org/Path";
  link.open_in = "browser";
  store_links({link});
  open("5");
  EXPECT_EQ(platform().opened(), (std::vector<std::string>{"https://Example.org/Path"}));
  EXPECT_TRUE(link_views().empty());
  EXPECT_EQ(active_label(), "quorva");
  EXPECT_FALSE(main_window().visible);
}

TEST_F(OpenLinkTest, IdsThatNameNothingDoNothing) {
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  auto bad_url = web_link(6);
  bad_url.url = "http://";
  store_links({web_link(1), bad_url});
  for (const std::string id : {"", "2", " 1", "--1", "6"}) open(id);
  EXPECT_TRUE(link_views().empty());
  EXPECT_FALSE(main_window().visible);
  // "quorva" does not parse as a link id, yet opening it shows the window with the site active.
  open("quorva");
  EXPECT_TRUE(main_window().visible);
  EXPECT_EQ(active_label(), "quorva");
}

TEST_F(OpenLinkTest, StripCommandsAnswerNullAfterTheirWork) {
  ASSERT_TRUE(start().ok());
  store_links({web_link(9)});
  const auto local = fw::asset_url("rail.html");
  // Each command is called as the strip page at its local asset URL; once get() returns, the work
  // is already done.
  auto answer = platform().call(kRailView, "open_link", {{"id", "9"}}, local).get();
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_TRUE(platform().view("bm-9").has_value());

  ASSERT_TRUE(platform().call(kRailView, "rail_action", {{"action", "add"}}, local).get().ok());
  EXPECT_EQ(view("quorva").url, testing::service_url("/links?add=1"));
  ASSERT_TRUE(platform().call(kRailView, "rail_action", {{"action", "manage"}}, local).get().ok());
  EXPECT_EQ(view("quorva").url, testing::service_url("/links"));
  // Actions match case-sensitively, so "Add" leaves the site where "manage" put it.
  ASSERT_TRUE(platform().call(kRailView, "rail_action", {{"action", "Add"}}, local).get().ok());
  EXPECT_EQ(view("quorva").url, testing::service_url("/links"));

  // A number where the id string is expected fails argument parsing, with a message naming the
  // argument and the command.
  const auto missing = platform().call(kRailView, "open_link", {{"id", 9}}, local).get();
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().message.starts_with("invalid args `id` for command `open_link`: "));
}

TEST_F(OpenLinkTest, TrayLinkItemsOpenTheirLinks) {
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  store_links({web_link(-7)});
  platform().menu_click("main", "bm:-7");
  // The tray click is handled later, so the test flushes until the view appears.
  EXPECT_TRUE(flush_until([&] { return platform().view("bm--7").has_value(); }));
  platform().menu_click("main", "bm:");  // an empty id does nothing
}

TEST_F(OpenLinkTest, LinkViewTitlesBadgeTheStripAndNewWindowsGoOutside) {
  ASSERT_TRUE(start().ok());
  store_links({web_link(42)});
  open("42");
  platform().set_title("bm-42", "(4) Inbox");
  // The strip gets the view's id with the title's count, and 0 once the count is gone.
  EXPECT_EQ(view("rail").scripts.back(), R"(window.setBadge && window.setBadge("42", 4))");
  platform().set_title("bm-42", "Inbox");
  EXPECT_EQ(view("rail").scripts.back(), R"(window.setBadge && window.setBadge("42", 0))");

  // Every new window is denied inside the view. mailto, https and tel addresses go to the system
  // opener, while ftp goes nowhere.
  for (const std::string url : {"mailto:a@b.example", "https://x.example/", "tel:+60123", "ftp://f.example/"}) {
    EXPECT_EQ(platform().new_window("bm-42", url), fw::NewWindowResponse::Deny) << url;
  }
  EXPECT_EQ(platform().opened(),
            (std::vector<std::string>{"mailto:a@b.example", "https://x.example/", "tel:+60123"}));
}

}  // namespace
}  // namespace quorvane
