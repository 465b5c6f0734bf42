#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/state.hpp"
#include "app/tray_menu.hpp"
#include "app_fixture.hpp"
#include "bridge/immediate_commands.hpp"

namespace quorvane {
namespace {

using CommandTest = testing::AppTest;

TEST_F(CommandTest, NotifyShowsOneNotificationAndAnswersNull) {
  ASSERT_TRUE(start().ok());
  const auto answer = call_from_site("notify", {{"title", "Tugasan baharu"}, {"body", ""}});
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_TRUE(answer->is_null());
  const auto shown = platform().notifications();
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown[0].title, "Tugasan baharu");
  EXPECT_EQ(shown[0].body, "");
}

TEST_F(CommandTest, NotifyReportsTheFirstMissingArgument) {
  ASSERT_TRUE(start().ok());
  const auto answer = call_from_site("notify", fw::Json::object());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message,
            "invalid args `title` for command `notify`: command notify missing required key title");
  EXPECT_TRUE(platform().notifications().empty());
}

TEST_F(CommandTest, SetUnreadUpdatesTooltipStripAndBadge) {
  ASSERT_TRUE(start().ok());
  struct Case {
    std::uint32_t n;
    std::string tooltip;
    std::optional<std::int64_t> badge;
  };
  const std::vector<Case> cases = {
      {12, "Quorvane (12)", 12},
      {1, "Quorvane (1)", 1},
      {0, "Quorvane", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    ASSERT_TRUE(call_from_site("set_unread", {{"n", c.n}}).ok());
    EXPECT_EQ(platform().tray("main")->tooltip, c.tooltip);
    EXPECT_EQ(view("rail").scripts.back(),
              "window.setBadge && window.setBadge('quorva', " + std::to_string(c.n) + ")");
    EXPECT_EQ(main_window().badge, c.badge);
  }
}

// The site sends its count on every poll: only a count that differs from the one on show
// reaches the tooltip, the strip and the launcher. Each case starts from marks that an update
// would overwrite.
TEST_F(CommandTest, SetUnreadUpdatesTheDesktopOnlyWhenTheCountChanges) {
  ASSERT_TRUE(start().ok());
  struct Case {
    std::optional<std::uint32_t> shown;
    std::uint32_t n;
    bool updates;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 0, true}, {std::nullopt, 7, true}, {7, 7, false},          {7, 8, true},
      {8, 0, true},            {0, 0, false},           {0, 1, true},           {4294967295U, 4294967295U, false},
  };
  for (const auto& [shown, n, updates] : cases) {
    {
      auto& unread = fw::state_of<Unread>(app());
      const std::lock_guard lock(unread.mutex);
      unread.count = shown;
    }
    ASSERT_TRUE(fw::set_tray_tooltip(*main_tray_icon(app()), "mark").ok());
    ASSERT_TRUE(fw::set_app_badge(*fw::find_window(app(), kMainWindow), 555).ok());
    const auto scripts = view("rail").scripts.size();
    const auto label = (shown ? std::to_string(*shown) : "none") + " -> " + std::to_string(n);

    const auto answer = call_from_site("set_unread", {{"n", n}});
    ASSERT_TRUE(answer.ok()) << label;
    EXPECT_TRUE(answer->is_null()) << label;
    EXPECT_EQ(platform().tray("main")->tooltip, updates ? unread_tooltip(n) : "mark") << label;
    EXPECT_EQ(view("rail").scripts.size(), scripts + (updates ? 1 : 0)) << label;
    const auto badge = n > 0 ? std::optional<std::int64_t>(n) : std::nullopt;
    EXPECT_EQ(main_window().badge, updates ? badge : std::optional<std::int64_t>(555)) << label;
    auto& unread = fw::state_of<Unread>(app());
    const std::lock_guard lock(unread.mutex);
    EXPECT_EQ(unread.count, std::optional<std::uint32_t>(n)) << label;
  }
}

TEST_F(CommandTest, SetUnreadRefusesAnythingButAnUnsigned32BitInteger) {
  ASSERT_TRUE(start().ok());
  ASSERT_TRUE(call_from_site("set_unread", {{"n", 4294967295U}}).ok());
  const auto scripts_before = view("rail").scripts.size();
  const std::vector<fw::Json> refused = {-1, 2.5, 3.0, 4294967296LL, "3", nullptr, true, fw::Json::array()};
  for (const auto& n : refused) {
    const auto answer = call_from_site("set_unread", {{"n", n}});
    ASSERT_FALSE(answer.ok()) << n.dump();
    EXPECT_TRUE(answer.error().message.starts_with("invalid args `n` for command `set_unread`: "))
        << answer.error().message;
  }
  EXPECT_EQ(call_from_site("set_unread", fw::Json::object()).error().message,
            "invalid args `n` for command `set_unread`: command set_unread missing required key n");
  EXPECT_EQ(platform().tray("main")->tooltip, "Quorvane (4294967295)");
  EXPECT_EQ(view("rail").scripts.size(), scripts_before);
}

TEST_F(CommandTest, PrintPagePrintsTheCallingView) {
  ASSERT_TRUE(start().ok());
  const auto answer = call_from_site("print_page", {{"ignored", 1}});
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(view("quorva").print_requests, 1);
}

TEST_F(CommandTest, NamesAreMatchedExactly) {
  ASSERT_TRUE(start().ok());
  for (const std::string name : {"Print_page", "print_page ", "Notify"}) {
    EXPECT_FALSE(call_from_site(name, fw::Json::object()).ok()) << name;
  }
  EXPECT_EQ(view("quorva").print_requests, 0);
}

}  // namespace
}  // namespace quorvane
