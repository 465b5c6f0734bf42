/*
 * Tests a tray item's StatusNotifierItem object against a fake watcher on a private session bus.
 * It covers the registration and bus name, the properties a host reads, and how host activations
 * map to click events. It also checks which changes are signalled, which calls are refused, and
 * where a second tray lives. start_tray creates tray "main" from main_tray() and waits for the
 * watcher to record a registration. Property values are compared as GLib's printed text.
 */
#include <unistd.h>

#include <string_view>

#include "fake_watcher.hpp"
#include "services_fixture.hpp"

namespace fw::linux_desktop::testing {
namespace {

constexpr const char* k_item = "org.kde.StatusNotifierItem";

backend::TraySpec main_tray() {
  backend::TraySpec spec;
  spec.id = "main";
  // Two pixels: RGBA (1,2,3,4) and (5,6,7,8).
  spec.icon = Image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  spec.tooltip = "Quorvane";
  // With this false, ItemIsMenu reads false until a test changes it.
  spec.menu_on_left_click = false;
  return spec;
}

class TrayTest : public ServicesTest {
 protected:
  // Creates the tray with a watcher running and returns the name it registered.
  std::string start_tray(FakeWatcher& watcher) {
    EXPECT_TRUE(services->create_tray(main_tray()).ok());
    EXPECT_TRUE(run_until([&] { return !watcher.registrations().empty(); }));
    // An empty name when no registration arrived, so a failed wait reaches the assertions instead
    // of indexing an empty list.
    return watcher.registrations().empty() ? std::string() : watcher.registrations().back().service;
  }
};

TEST_F(TrayTest, RegistersItsNameAndAnswersPropertyReadsOnBothNames) {
  FakeWatcher watcher;
  const std::string service = start_tray(watcher);
  ASSERT_EQ(watcher.registrations().size(), 1U);
  // The registered name carries this process's id after a fixed prefix.
  EXPECT_TRUE(service.starts_with("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-")) << service;

  // The item answers both on the well-known name it registered and on the unique name of the
  // connection that registered it.
  for (const auto& name : {service, watcher.registrations()[0].sender}) {
    SCOPED_TRACE(name);
    const auto all = watcher.peer().call(name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                                         g_variant_new("(s)", k_item));
    ASSERT_TRUE(all);
    const VariantPtr props(g_variant_get_child_value(all.get(), 0));
    auto prop = [&](const char* key) { return printed(VariantPtr(g_variant_lookup_value(props.get(), key, nullptr)).get()); };
    EXPECT_EQ(prop("Category"), "'ApplicationStatus'");
    EXPECT_EQ(prop("Id"), "'com.brellwick.quorvane-main'");
    EXPECT_EQ(prop("Title"), "'Quorvane'");
    EXPECT_EQ(prop("Status"), "'Active'");
    // With a pixmap given, IconName stays empty. The tooltip text sits in the third field of
    // ToolTip.
    EXPECT_EQ(prop("IconName"), "''");
    EXPECT_EQ(prop("ItemIsMenu"), "false");
    EXPECT_EQ(prop("Menu"), "'/MenuBar'");
    EXPECT_EQ(prop("ToolTip"), "('', [], 'Quorvane', '')");
    // ARGB32 in network byte order: alpha first.
    EXPECT_EQ(prop("IconPixmap"), "[(2, 1, [0x04, 0x01, 0x02, 0x03, 0x08, 0x05, 0x06, 0x07])]");
  }
}

// The bus name a tray item of this process holds, once it holds one.
std::string item_name(BusPeer& peer) {
  // Lists every name on the bus and keeps the last one with this process's item prefix. The result
  // is empty when the call fails or no such name exists yet.
  const auto names = peer.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "ListNames", nullptr);
  if (!names) return {};
  const std::string prefix = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-";
  GVariantIter* iter = nullptr;
  g_variant_get(names.get(), "(as)", &iter);
  std::string found;
  for (const gchar* name = nullptr; g_variant_iter_next(iter, "&s", &name);) {
    if (std::string_view(name).starts_with(prefix)) found = name;
  }
  // The iterator that the as format hands out is heap-allocated and must be freed here.
  g_variant_iter_free(iter);
  return found;
}

TEST_F(TrayTest, RegistersAgainEachTimeAWatcherAppears) {
  ASSERT_TRUE(services->create_tray(main_tray()).ok());
  // No watcher yet. The item asks to hear of one before it answers anything, on the same
  // connection: once it has answered, a watcher that comes is one that appears.
  BusPeer probe;
  std::string name;
  ASSERT_TRUE(run_until([&] { return !(name = item_name(probe)).empty(); }));
  ASSERT_TRUE(probe.get_property(name, "/StatusNotifierItem", k_item, "Id"));
  std::string first;
  {
    FakeWatcher watcher;
    ASSERT_TRUE(run_until([&] { return !watcher.registrations().empty(); }));
    first = watcher.registrations()[0].service;
  }
  FakeWatcher restarted;
  ASSERT_TRUE(run_until([&] { return !restarted.registrations().empty(); }));
  EXPECT_EQ(restarted.registrations()[0].service, first);
}

TEST_F(TrayTest, HostActivationsBecomeClicks) {
  FakeWatcher watcher;
  const std::string service = start_tray(watcher);
  const struct {
    const char* method;
    TrayIconEvent::Button button;
  } cases[] = {{"Activate", TrayIconEvent::Button::Left},
               {"SecondaryActivate", TrayIconEvent::Button::Middle},
               {"ContextMenu", TrayIconEvent::Button::Right}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    icon_events.clear();
    std::string error;
    // Every method takes an x and y position. Each must produce exactly one release event for tray
    // "main", with the button from the table.
    watcher.peer().call(service, "/StatusNotifierItem", k_item, c.method, g_variant_new("(ii)", 10, 20), &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(icon_events.size(), 1U);
    EXPECT_EQ(icon_events[0].kind, TrayIconEvent::Kind::Click);
    EXPECT_EQ(icon_events[0].button, c.button);
    EXPECT_EQ(icon_events[0].state, TrayIconEvent::ButtonState::Up);
    EXPECT_EQ(icon_events[0].id, "main");
  }
}

TEST_F(TrayTest, ChangesAreAnnouncedAndReadBack) {
  FakeWatcher watcher;
  const std::string service = start_tray(watcher);
  BusPeer listener;
  listener.subscribe(k_item, "NewToolTip");
  listener.subscribe("org.freedesktop.DBus.Properties", "PropertiesChanged");
  listener.subscribe(k_item, "NewIcon");

  ASSERT_TRUE(services->set_tray_tooltip("main", "Quorvane (12)").ok());
  ASSERT_TRUE(services->set_tray_menu_on_left_click("main", true).ok());
  ASSERT_TRUE(services->set_tray_icon("main", Image{1, 1, {9, 9, 9, 255}}).ok());
  // Three changes give three signals in the order made: NewToolTip for the tooltip,
  // PropertiesChanged for ItemIsMenu, and NewIcon for the icon.
  ASSERT_TRUE(run_until([&] { return listener.signals().size() >= 3; }));
  EXPECT_EQ(listener.signals()[0].member, "NewToolTip");
  EXPECT_EQ(listener.signals()[0].path, "/StatusNotifierItem");
  EXPECT_EQ(listener.signals()[1].member, "PropertiesChanged");
  EXPECT_EQ(printed(listener.signals()[1].parameters.get()),
            "('org.kde.StatusNotifierItem', {'ItemIsMenu': <true>}, [])");
  EXPECT_EQ(listener.signals()[2].member, "NewIcon");

  auto& peer = watcher.peer();
  EXPECT_EQ(printed(peer.get_property(service, "/StatusNotifierItem", k_item, "ToolTip").get()),
            "('', [], 'Quorvane (12)', '')");
  EXPECT_EQ(printed(peer.get_property(service, "/StatusNotifierItem", k_item, "ItemIsMenu").get()), "true");
  // The 1x1 icon (9,9,9,255) reads back with its alpha byte first.
  EXPECT_EQ(printed(peer.get_property(service, "/StatusNotifierItem", k_item, "IconPixmap").get()),
            "[(1, 1, [0xff, 0x09, 0x09, 0x09])]");
}

TEST_F(TrayTest, OnlyAChangedTooltipIsAnnounced) {
  FakeWatcher watcher;
  const std::string service = start_tray(watcher);
  BusPeer listener;
  listener.subscribe(k_item, "NewToolTip");
  listener.subscribe("org.freedesktop.DBus.Properties", "PropertiesChanged");

  const struct {
    const char* tooltip;
    bool announced;
  } steps[] = {
      {"Quorvane", false},                              // the text it started with
      {"Quorvane (1)", true}, {"Quorvane (1)", false},  // unchanged
      {"Rosak\xff", true},    {"Rosak\xff", false},     // the same once its broken byte is replaced
      {"Rosak\uFFFD", false},                           // the text shown
  };
  // Counts the steps that should raise NewToolTip, two in this table. Text equal to the current
  // tooltip, before or after byte replacement, raises nothing.
  std::size_t expected = 0;
  for (const auto& step : steps) {
    ASSERT_TRUE(services->set_tray_tooltip("main", step.tooltip).ok()) << step.tooltip;
    if (step.announced) ++expected;
  }
  // Signals from one connection arrive in order: once this one is here, every earlier one is.
  ASSERT_TRUE(services->set_tray_menu_on_left_click("main", true).ok());
  ASSERT_TRUE(run_until([&] {
    return !listener.signals().empty() && listener.signals().back().member == "PropertiesChanged";
  }));
  std::size_t announced = 0;
  for (const auto& signal : listener.signals()) announced += signal.member == "NewToolTip" ? 1 : 0;
  EXPECT_EQ(announced, expected);
  EXPECT_EQ(
      printed(watcher.peer().get_property(service, "/StatusNotifierItem", k_item, "ToolTip").get()),
      "('', [], 'Rosak\uFFFD', '')");
}

TEST_F(TrayTest, RefusesWhatCannotBeDone) {
  ASSERT_TRUE(services->create_tray(main_tray()).ok());
  // Refused: a second tray with an id already in use, an icon whose bytes do not fit its 2x2 size,
  // and any call naming an unknown tray.
  EXPECT_FALSE(services->create_tray(main_tray()).ok()) << "same id twice";
  auto bad_icon = main_tray();
  bad_icon.id = "other";
  bad_icon.icon = Image{2, 2, {1, 2, 3, 4}};
  EXPECT_FALSE(services->create_tray(bad_icon).ok());
  EXPECT_FALSE(services->set_tray_menu("nope", Menu{}).ok());
  EXPECT_FALSE(services->set_tray_tooltip("nope", "x").ok());
  EXPECT_FALSE(services->set_tray_menu_on_left_click("nope", false).ok());
  EXPECT_FALSE(services->set_tray_icon("nope", std::nullopt).ok());
}

TEST_F(TrayTest, SecondTrayLivesAtItsOwnPath) {
  FakeWatcher watcher;
  start_tray(watcher);
  auto spec = main_tray();
  spec.id = "second";
  ASSERT_TRUE(services->create_tray(spec).ok());
  ASSERT_TRUE(run_until([&] { return watcher.registrations().size() == 2; }));
  const auto& second = watcher.registrations()[1];
  // The second item registers with its object path instead of a bus name. So the watcher records
  // the path as service and the caller's unique name as sender.
  EXPECT_EQ(second.service, "/StatusNotifierItem2");
  // Its menu lives at /MenuBar2, and its Id ends with a dash and the tray id.
  EXPECT_EQ(printed(watcher.peer().get_property(second.sender, second.service, k_item, "Menu").get()),
            "'/MenuBar2'");
  EXPECT_EQ(printed(watcher.peer().get_property(second.sender, second.service, k_item, "Id").get()),
            "'com.brellwick.quorvane-second'");
}

}  // namespace
}  // namespace fw::linux_desktop::testing
