/*
 * Tests the tray menu the app builds on the headless fixture: the fixed items and their texts, the
 * cap on link items, the autostart check tracking the login item, that a failed rebuild leaves the
 * shown menu as it was, and what items and icon events do. The fixture's menu() flushes pending
 * platform work before reading tray "main", so each check sees the latest menu set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/tray_menu.hpp"
#include "app_fixture.hpp"
#include "fw/plugins.hpp"

namespace quorvane {
namespace {

using testing::AppTest;
using testing::web_link;

// Writes "-" for each separator, so a whole layout compares as one vector.
std::vector<std::string> item_ids(const fw::Menu& menu) {
  std::vector<std::string> ids;
  for (const auto& item : menu.items) {
    ids.push_back(item.kind == fw::MenuItem::Kind::Separator ? "-" : item.id);
  }
  return ids;
}

class TrayMenuTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Removes the autostart entry under the private home so each test starts with autostart off,
    // as the first test expects the check unchecked.
    std::filesystem::remove(testing::private_home() / "config/autostart/Quorvane.desktop");
  }
  fw::Menu menu() {
    platform().flush();
    const auto tray = platform().tray("main");
    EXPECT_TRUE(tray && tray->menu);
    // A missing tray or menu gives an empty Menu, so later checks fail on comparison instead of
    // dereferencing null.
    return tray && tray->menu ? *tray->menu : fw::Menu{};
  }
  const fw::MenuItem* find(const fw::Menu& m, const std::string& id) {
    for (const auto& item : m.items) {
      if (item.id == id) return &item;
    }
    // The first item with that id, or nullptr.
    return nullptr;
  }
};

TEST_F(TrayMenuTest, WithoutLinksTheMenuHoldsTheFixedItems) {
  ASSERT_TRUE(start().ok());
  const auto m = menu();
  EXPECT_EQ(item_ids(m), (std::vector<std::string>{"open", "today", "notes", "-", "links", "-",
                                                   "autostart", "site", "-", "quit"}));
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"open", "Buka Quorvane"}, {"today", "Hari Ini"}, {"notes", "Notifikasi"},
      {"links", "Urus Pautan Saya"}, {"autostart", "Mula bila komputer dibuka"},
      {"site", "Muat turun versi terkini"}, {"quit", "Keluar"}};
  for (const auto& [id, text] : texts) {
    const auto* item = find(m, id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_EQ(item->text, text);
    EXPECT_TRUE(item->enabled);
    EXPECT_FALSE(item->accelerator.has_value());
  }
  EXPECT_EQ(find(m, "autostart")->kind, fw::MenuItem::Kind::Check);
  EXPECT_FALSE(find(m, "autostart")->checked);
}

TEST_F(TrayMenuTest, OnlyTheFirstTwentyLinksGetItems) {
  ASSERT_TRUE(start().ok());
  std::vector<Link> links;
  // The first link has id -7, showing that a negative id is kept as written in its item id
  // "bm:-7".
  for (int i = 0; i < 25; ++i) links.push_back(web_link(i == 0 ? -7 : i, "Pautan " + std::to_string(i)));
  store_links(links);
  ASSERT_TRUE(rebuild_tray_menu(app()).ok());
  const auto ids = item_ids(menu());
  // Ten fixed entries plus twenty link items make 30: links fill indices 4 to 23, between the
  // separator at 3 and "links" at 24, so links 20 to 24 get none.
  ASSERT_EQ(ids.size(), 30U);
  EXPECT_EQ(ids[4], "bm:-7");
  EXPECT_EQ(ids[5], "bm:1");
  EXPECT_EQ(ids[23], "bm:19");
  EXPECT_EQ(ids[24], "links");
  EXPECT_EQ(find(menu(), "bm:-7")->text, "Pautan 0");
}

TEST_F(TrayMenuTest, AutostartToggleFollowsTheLoginItem) {
  ASSERT_TRUE(start().ok());
  platform().menu_click("main", "autostart");
  // Each click flips the login item, and the rebuilt menu's check follows it.
  EXPECT_TRUE(*fw::login_item_enabled(app()));
  EXPECT_TRUE(find(menu(), "autostart")->checked);
  platform().menu_click("main", "autostart");
  EXPECT_FALSE(*fw::login_item_enabled(app()));
  EXPECT_FALSE(find(menu(), "autostart")->checked);
}

TEST_F(TrayMenuTest, FailedRebuildKeepsThePreviousMenu) {
  ASSERT_TRUE(start().ok());
  const auto before = menu();
  store_links({web_link(1)});
  // With item creation failing, the rebuild reports an error and the tray still holds the menu
  // read before the link was stored.
  platform().fail(fw::headless::Fault::CreateMenuItem);
  EXPECT_FALSE(rebuild_tray_menu(app()).ok());
  EXPECT_EQ(menu(), before);
}

TEST_F(TrayMenuTest, AnItemThatFailsAnywhereKeepsTheWholePreviousMenu) {
  ASSERT_TRUE(start().ok());
  const auto before = menu();
  store_links({web_link(1)});
  // One from the fixed head, a link's, and the very last.
  for (const char* failing : {"today", "bm:1", "quit"}) {
    // Makes creation fail for the named item only; the empty id at the end lets the next rebuild
    // succeed.
    platform().fail_menu_item(failing);
    EXPECT_FALSE(rebuild_tray_menu(app()).ok()) << failing;
    EXPECT_EQ(menu(), before) << failing;
  }
  platform().fail_menu_item("");
  ASSERT_TRUE(rebuild_tray_menu(app()).ok());
  const auto after = menu();
  ASSERT_NE(find(after, "bm:1"), nullptr);
  // The successful rebuild adds exactly the one link item.
  EXPECT_EQ(after.items.size(), before.items.size() + 1);
}

TEST_F(TrayMenuTest, ItemsOpenTheSitesPagesAndQuit) {
  // "--hidden" starts with the main window not shown, so the checks below can tell which items
  // show it.
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  platform().menu_click("main", "site");
  EXPECT_EQ(platform().opened(), (std::vector<std::string>{testing::service_url("/muat-turun")}));
  EXPECT_FALSE(main_window().visible) << "the download page opens in the browser only";

  const std::vector<std::pair<std::string, std::string>> pages = {
      {"today", "/app"}, {"notes", "/notifications"}, {"links", "/links"}};
  for (const auto& [id, path] : pages) {
    platform().menu_click("main", id);
    // Each of these loads its page into view "quorva", and together they show the window.
    EXPECT_EQ(view("quorva").url, testing::service_url(path)) << id;
  }
  EXPECT_TRUE(main_window().visible);

  // An unknown id is ignored and does not exit; "quit" exits with code 0.
  platform().menu_click("main", "nothing-here");
  EXPECT_FALSE(platform().exit_code().has_value());
  platform().menu_click("main", "quit");
  EXPECT_EQ(platform().exit_code(), 0);
}

TEST_F(TrayMenuTest, OnlyALeftReleaseOnTheIconShowsTheWindow) {
  using E = fw::TrayIconEvent;
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  // Each event differs from a left-button release click in its kind, button or state.
  const std::vector<E> ignored = {
      {E::Kind::Click, E::Button::Left, E::ButtonState::Down, "main"},
      {E::Kind::Click, E::Button::Right, E::ButtonState::Up, "main"},
      {E::Kind::Click, E::Button::Middle, E::ButtonState::Up, "main"},
      {E::Kind::DoubleClick, E::Button::Left, E::ButtonState::Up, "main"},
      {E::Kind::Enter, E::Button::Left, E::ButtonState::Up, "main"},
      {E::Kind::Move, E::Button::Left, E::ButtonState::Up, "main"},
      {E::Kind::Leave, E::Button::Left, E::ButtonState::Up, "main"},
  };
  for (const auto& event : ignored) platform().tray_event(event);
  EXPECT_FALSE(main_window().visible);
  platform().tray_event({E::Kind::Click, E::Button::Left, E::ButtonState::Up, "main"});
  EXPECT_TRUE(main_window().visible);
}

}  // namespace
}  // namespace quorvane
