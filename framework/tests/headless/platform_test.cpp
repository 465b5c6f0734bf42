// The in-memory platform: physical sizes, window and view state, and the events it raises.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "core/test_app.hpp"
#include "fw/plugins.hpp"
#include "fw/tray.hpp"
#include "fw/window.hpp"

namespace {

using fw::headless::Fault;

// The listener and the test both touch list, so each access holds the mutex.
struct SeenEvents {
  std::mutex mutex;
  std::vector<fw::WindowEvent> list;
};

class Platform : public ::testing::Test {
 protected:
  // m_seen is declared before t, so it is constructed before the listener can fire and destroyed
  // after it. The listener expects every window event to come from main, the fixture's only
  // window.
  Platform()
      : t([this](fw::AppBuilder& b) {
          fw::add_window_event_listener(b, [this](const fw::Window& w, const fw::WindowEvent& e) {
            EXPECT_EQ(w.label(), "main");
            const std::lock_guard lock(m_seen.mutex);
            m_seen.list.push_back(e);
          });
        }) {
    // Assigned in the body because the window needs t's app; until then the member holds a
    // placeholder.
    window = *fw::build_window(t.app(), fw_test::window_spec("main", 800, 600));
  }
  fw::headless::Platform& p() { return t.platform(); }
  // Every child view gets the same origin and a 10 by 10 size; tests that care about bounds set
  // them afterwards.
  fw::View add_view(fw::ViewBuilder builder) {
    return *fw::add_child_view(window, std::move(builder), {0, 0}, {10, 10});
  }
  // Returns a copy taken under the lock, so callers read a stable list.
  std::vector<fw::WindowEvent> events() {
    const std::lock_guard lock(m_seen.mutex);
    return m_seen.list;
  }

  SeenEvents m_seen;
  fw_test::TestApp t;
  fw::Window window{{}, "", 0};
};

// The default scale is set before the window exists and reset before any assertion, so a failing
// check cannot leave 2.0 behind for other tests. The 1280 by 820 logical window reads back as 2560
// by 1640.
TEST(PlatformScale, SizesArePhysicalPixelsOfTheDisplaysScale) {
  fw::headless::set_default_scale_factor(2.0);
  fw_test::TestApp t;
  auto w = fw::build_window(t.app(), fw_test::window_spec("main", 1280, 820));
  fw::headless::set_default_scale_factor(1.0);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(*fw::read_window_size(*w), (fw::PhysicalSize{2560, 1640}));
  EXPECT_EQ(*fw::read_scale_factor(*w), 2.0);
  // Created after the reset, so it shows the scale is taken when a window is made, not later.
  auto other = fw::build_window(t.app(), fw_test::window_spec("other", 10, 10));
  EXPECT_EQ(*fw::read_scale_factor(*other), 1.0);
}

// The 800 by 600 logical size is kept, so at 1.5 it reads 1200 by 900; exactly one event is
// raised, ScaleFactorChanged carrying that size, with no separate Resized.
TEST_F(Platform, ScaleChangesKeepTheLogicalSize) {
  p().change_scale("main", 1.5);
  EXPECT_EQ(*fw::read_window_size(window), (fw::PhysicalSize{1200, 900}));
  EXPECT_EQ(*fw::read_scale_factor(window), 1.5);
  const auto seen = events();
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].kind, fw::WindowEvent::Kind::ScaleFactorChanged);
  EXPECT_EQ(seen[0].size, (fw::PhysicalSize{1200, 900}));
  EXPECT_EQ(seen[0].scale_factor, 1.5);
}

// Resize takes a physical size directly. An unknown label is ignored and raises no event, so the
// count stays 1.
TEST_F(Platform, ResizeRaisesResizedWithThePhysicalSize) {
  p().resize("main", {1000, 700});
  EXPECT_EQ(*fw::read_window_size(window), (fw::PhysicalSize{1000, 700}));
  const auto seen = events();
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].kind, fw::WindowEvent::Kind::Resized);
  EXPECT_EQ(seen[0].size, (fw::PhysicalSize{1000, 700}));
  p().resize("nowhere", {1, 1});
  EXPECT_EQ(events().size(), 1U);
}

// minimize acts as the user would; the fw calls are posted, so flush must run before their state
// is read. The title starts as the label.
TEST_F(Platform, WindowStateFollowsTheOperations) {
  p().minimize("main");
  EXPECT_TRUE(p().window("main")->minimized);
  ASSERT_TRUE(fw::unminimize_window(window).ok());
  ASSERT_TRUE(fw::focus_window(window).ok());
  ASSERT_TRUE(fw::set_app_badge(window, 12).ok());
  p().flush();
  auto state = p().window("main");
  EXPECT_FALSE(state->minimized);
  EXPECT_TRUE(state->focused);
  EXPECT_EQ(state->badge, 12);
  EXPECT_EQ(state->title, "main");
  // Hiding also clears focus, and a nullopt badge clears it.
  ASSERT_TRUE(fw::hide_window(window).ok());
  ASSERT_TRUE(fw::set_app_badge(window, std::nullopt).ok());
  p().flush();
  state = p().window("main");
  EXPECT_FALSE(state->visible);
  EXPECT_FALSE(state->focused);
  EXPECT_FALSE(state->badge.has_value());
}

// Every operation here is posted, so flush applies them in order before the records are read. a
// was focused and then lost focus to b before being hidden; loads records each navigation.
TEST_F(Platform, ViewStateFollowsTheOperations) {
  const auto a = add_view(fw::new_view_builder("a", fw::ViewContent::built_in("a.html")));
  const auto b = add_view(fw::new_view_builder("b", fw::ViewContent::external(*fw::parse_url("https://example.test/x"))));
  ASSERT_TRUE(fw::focus_child_view(a).ok());
  ASSERT_TRUE(fw::focus_child_view(b).ok());
  ASSERT_TRUE(fw::hide_child_view(a).ok());
  ASSERT_TRUE(fw::print_view(b).ok());
  ASSERT_TRUE(fw::set_view_bounds(b, {64, 0, 100, 50}).ok());
  ASSERT_TRUE(fw::navigate_view(b, *fw::parse_url("https://example.test/next")).ok());
  p().flush();
  const auto va = p().view("a");
  const auto vb = p().view("b");
  EXPECT_FALSE(va->visible);
  EXPECT_FALSE(va->focused);
  EXPECT_TRUE(vb->focused);
  EXPECT_EQ(vb->print_requests, 1);
  EXPECT_EQ(vb->bounds, (fw::LogicalRect{64, 0, 100, 50}));
  EXPECT_EQ(vb->url, "https://example.test/next");
  EXPECT_EQ(vb->loads, std::vector<std::string>{"https://example.test/next"});
}

// navigate returns whether the load went ahead. Only the guarded view asks its hook, a view
// without one loads anything, and an unknown label returns false. A refused URL is asked about but
// never added to loads.
TEST_F(Platform, NavigationsAskTheViewsHook) {
  std::vector<std::string> asked;
  auto guarded = fw::new_view_builder("site", fw::ViewContent::built_in("i.html"));
  fw::set_navigation_hook(guarded, [&asked](const fw::Url& url) {
    asked.push_back(url.href());
    return url.hostname() == "example.test";
  });
  add_view(std::move(guarded));
  add_view(fw::new_view_builder("free", fw::ViewContent::built_in("i.html")));

  EXPECT_TRUE(p().navigate("site", "https://example.test/a"));
  EXPECT_FALSE(p().navigate("site", "https://elsewhere.test/b"));
  EXPECT_TRUE(p().navigate("free", "https://elsewhere.test/c"));
  EXPECT_FALSE(p().navigate("nowhere", "https://example.test/"));
  EXPECT_EQ(asked, (std::vector<std::string>{"https://example.test/a", "https://elsewhere.test/b"}));
  EXPECT_EQ(p().view("site")->loads, std::vector<std::string>{"https://example.test/a"});
  EXPECT_EQ(p().view("free")->url, "https://elsewhere.test/c");
}

// Without a new-window hook the platform denies; only a hook's Allow lets a new window open.
TEST_F(Platform, NewWindowsAreDeniedUnlessAHookAllowsThem) {
  auto allowing = fw::new_view_builder("bm-1", fw::ViewContent::built_in("i.html"));
  fw::set_new_window_hook(allowing, [](const fw::Url&, const fw::WindowFeatures&) {
    return fw::NewWindowResponse::Allow;
  });
  add_view(std::move(allowing));
  add_view(fw::new_view_builder("plain", fw::ViewContent::built_in("i.html")));
  EXPECT_EQ(p().new_window("bm-1", "https://example.test/"), fw::NewWindowResponse::Allow);
  EXPECT_EQ(p().new_window("plain", "https://example.test/"), fw::NewWindowResponse::Deny);
}

// A hook may rewrite the destination; refusing yields an empty string, and a view without a hook
// keeps the suggested path.
TEST_F(Platform, DownloadHooksChooseTheDestination) {
  std::vector<bool> finished;
  auto builder = fw::new_view_builder("site", fw::ViewContent::built_in("i.html"));
  fw::set_download_hook(builder, [&finished](const fw::View& view, fw::DownloadEvent& event) {
    EXPECT_EQ(view.label(), "site");
    if (auto* requested = std::get_if<fw::DownloadRequested>(&event)) {
      if (requested->url.pathname() == "/refused.pdf") return false;
      requested->destination = "/downloads/" + requested->destination.filename().string();
      return true;
    }
    finished.push_back(std::get<fw::DownloadFinished>(event).success);
    return true;
  });
  add_view(std::move(builder));
  add_view(fw::new_view_builder("plain", fw::ViewContent::built_in("i.html")));

  EXPECT_EQ(p().download_requested("site", "https://example.test/a.pdf", "/tmp/a.pdf"), "/downloads/a.pdf");
  EXPECT_EQ(p().download_requested("site", "https://example.test/refused.pdf", "/tmp/r.pdf"), "");
  EXPECT_EQ(p().download_requested("plain", "https://example.test/b.pdf", "/tmp/b.pdf"), "/tmp/b.pdf");
  // Finished downloads reach the same hook as a DownloadFinished event, so the success flags
  // arrive in order.
  p().download_finished("site", "https://example.test/a.pdf", "/downloads/a.pdf", true);
  p().download_finished("site", "https://example.test/c.pdf", std::nullopt, false);
  EXPECT_EQ(finished, (std::vector<bool>{true, false}));
}

// The hook gets the view and the raw title, so it sees bm-7 and (3) Inbox exactly as sent.
TEST_F(Platform, TitleChangesReachTheTitleHook) {
  std::vector<std::string> titles;
  auto builder = fw::new_view_builder("bm-7", fw::ViewContent::built_in("i.html"));
  fw::set_title_hook(builder, [&titles](const fw::View& view, const std::string& title) {
    titles.push_back(view.label() + ":" + title);
  });
  add_view(std::move(builder));
  p().set_title("bm-7", "(3) Inbox");
  EXPECT_EQ(titles, std::vector<std::string>{"bm-7:(3) Inbox"});
}

// The hook may set an error page only on a network failure; a commit clears it and a failure of
// another kind leaves none. view_event returns false only for an unknown label, and a view without
// a hook still returns true.
TEST_F(Platform, ViewEventsReachTheViewsHookWhichMayChooseTheErrorPage) {
  std::vector<std::string> seen;
  auto builder = fw::new_view_builder("site", fw::ViewContent::built_in("i.html"));
  fw::set_view_event_hook(builder, [&seen](const fw::View& view, fw::ViewEvent& event) {
    EXPECT_EQ(view.label(), "site");
    if (const auto* committed = std::get_if<fw::LoadCommitted>(&event)) {
      seen.push_back("committed " + committed->url);
    } else if (auto* failed = std::get_if<fw::LoadFailed>(&event)) {
      seen.push_back("failed " + failed->url);
      if (failed->error == fw::LoadError::Network) failed->error_page = "<p>offline</p>";
    } else if (std::holds_alternative<fw::ProcessEnded>(event)) {
      seen.push_back("ended");
    }
  });
  const auto site = add_view(std::move(builder));
  add_view(fw::new_view_builder("plain", fw::ViewContent::built_in("i.html")));

  EXPECT_TRUE(p().view_event(
      "site", fw::LoadFailed{"https://example.test/", fw::LoadError::Network, "refused", 0, {}}));
  EXPECT_EQ(p().view("site")->error_page, "<p>offline</p>");
  EXPECT_TRUE(p().view_event("site", fw::LoadCommitted{"https://example.test/"}));
  EXPECT_EQ(p().view("site")->error_page, std::nullopt);
  EXPECT_TRUE(p().view_event(
      "site", fw::LoadFailed{"https://example.test/x", fw::LoadError::Other, "", 0, {}}));
  EXPECT_EQ(p().view("site")->error_page, std::nullopt);
  EXPECT_TRUE(p().view_event("site", fw::ProcessEnded{fw::ProcessEnd::Crashed}));
  EXPECT_TRUE(p().view_event("plain", fw::ProcessEnded{}));
  EXPECT_FALSE(p().view_event("nowhere", fw::ProcessEnded{}));
  EXPECT_EQ(seen, (std::vector<std::string>{"failed https://example.test/",
                                            "committed https://example.test/",
                                            "failed https://example.test/x", "ended"}));
  // reload_view is posted like the other operations, so the count shows only after flush.
  ASSERT_TRUE(fw::reload_view(site).ok());
  p().flush();
  EXPECT_EQ(p().view("site")->reloads, 1);
}

// A default TrayIconEvent carries the Left button, so the plain click reports left. A menu click
// aimed at the unknown tray other reaches no hook.
TEST_F(Platform, TrayEventsReachTheTraysHooks) {
  std::vector<std::string> got;
  auto builder = fw::new_tray_builder("main");
  builder.tooltip = "Demo";
  builder.menu_on_left_click = false;
  builder.icon = fw::Image{1, 1, {1, 2, 3, 4}};
  builder.menu_hook = [&got, app = t.app()](const fw::AppRef& from, const fw::MenuEvent& e) {
    EXPECT_EQ(from, app);
    got.push_back("menu:" + e.id);
  };
  builder.icon_hook = [&got](const fw::AppRef&, const fw::TrayIconEvent& e) {
    got.push_back(std::string("icon:") + (e.button == fw::TrayIconEvent::Button::Left ? "left" : "other"));
  };
  auto tray = fw::build_tray(t.app(), std::move(builder));
  ASSERT_TRUE(tray.ok());
  fw::TrayIconEvent click;
  click.id = "main";
  p().tray_event(click);
  p().menu_click("main", "quit");
  p().menu_click("other", "quit");
  EXPECT_EQ(got, (std::vector<std::string>{"icon:left", "menu:quit"}));

  // The menu is built from an item, a separator and a checked item, so the tray's record should
  // hold three entries with the separator at index 1 and the check at index 2.
  auto item = fw::new_menu_item(t.app(), "open", "Buka", true);
  auto check = fw::new_check_item(t.app(), "autostart", "Mula", true, true);
  auto menu = fw::new_menu(t.app(), {*item});
  ASSERT_TRUE(fw::append_menu_item(*menu, *fw::new_separator(t.app())).ok());
  ASSERT_TRUE(fw::append_menu_item(*menu, *check).ok());
  ASSERT_TRUE(fw::set_tray_menu(*tray, *menu).ok());
  ASSERT_TRUE(fw::set_tray_menu_on_left_click(*tray, true).ok());
  p().flush();
  const auto state = p().tray("main");
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->tooltip, "Demo");
  EXPECT_TRUE(state->menu_on_left_click);
  EXPECT_EQ(state->icon, (fw::Image{1, 1, {1, 2, 3, 4}}));
  ASSERT_TRUE(state->menu.has_value());
  ASSERT_EQ(state->menu->items.size(), 3U);
  EXPECT_EQ(state->menu->items[1].kind, fw::MenuItem::Kind::Separator);
  EXPECT_TRUE(state->menu->items[2].checked);
}

// Each case switches its fault on, expects the operation to fail, then switches it off, so every
// later case runs with only its own fault.
TEST_F(Platform, FaultsMakeTheirOperationFail) {
  const auto view = add_view(fw::new_view_builder("v", fw::ViewContent::built_in("i.html")));
  struct Case {
    Fault fault;
    std::function<bool()> succeeds;
  };
  const auto& app = t.app();
  const std::vector<Case> cases{
      {Fault::CreateWindow, [&] { return fw::build_window(app, fw_test::window_spec("w2")).ok(); }},
      {Fault::WindowSize, [&] { return fw::read_window_size(window).ok(); }},
      {Fault::ScaleFactor, [&] { return fw::read_scale_factor(window).ok(); }},
      {Fault::CreateView,
       [&] { return fw::add_child_view(window, fw::new_view_builder("v2", {}), {}, {}).ok(); }},
      {Fault::CreateMenuItem, [&] { return fw::new_menu_item(app, "a", "A", true).ok(); }},
      {Fault::CreateTray, [&] { return fw::build_tray(app, fw::new_tray_builder("t")).ok(); }},
      {Fault::Notification, [&] { return fw::show_notification(app, "a", "b").ok(); }},
  };
  for (const auto& c : cases) {
    p().fail(c.fault);
    // Streams the fault's numeric value so a failure names its case.
    EXPECT_FALSE(c.succeeds()) << static_cast<int>(c.fault);
    p().fail(c.fault, false);
  }
  // Posted operations still return at once; their effect is simply missing.
  p().fail(Fault::EvalScript);
  EXPECT_TRUE(fw::run_script(view, "lost()").ok());
  p().flush();
  p().fail(Fault::EvalScript, false);
  EXPECT_TRUE(fw::run_script(view, "kept()").ok());
  p().flush();
  EXPECT_EQ(p().view("v")->scripts, std::vector<std::string>{"kept()"});
}

// Calls from the built-in page are answered, and the same view claiming an external origin is
// refused. After navigating away, a call from the current page is refused, while one naming the
// asset URL origin is answered. Unknown views fail, and after stop every call fails.
TEST(PlatformCalls, PagesUnderTheAssetSchemeAreLocal) {
  fw_test::TestApp t(
      [](fw::AppBuilder& b) {
        fw::set_command_handler(b, [](fw::CommandCall call) {
          call.answer(fw::Json(nullptr));
          return true;
        });
      },
      fw_test::context_with(fw_test::grants({{"ping", "v", true}})));
  auto w = fw::build_window(t.app(), fw_test::window_spec("main"));
  ASSERT_TRUE(fw::add_child_view(*w, fw::new_view_builder("v", fw::ViewContent::built_in("x.html")), {}, {}).ok());
  auto& p = t.platform();
  EXPECT_TRUE(p.call("v", "ping", fw::Json::object()).get().ok());
  EXPECT_FALSE(p.call("v", "ping", fw::Json::object(), "https://example.test/").get().ok());
  EXPECT_TRUE(p.navigate("v", "https://example.test/page"));
  EXPECT_FALSE(p.call("v", "ping", fw::Json::object()).get().ok());
  EXPECT_TRUE(p.call("v", "ping", fw::Json::object(), fw::asset_url("x.html")).get().ok());
  EXPECT_FALSE(p.call("gone", "ping", fw::Json::object()).get().ok());
  t.runner->stop();
  EXPECT_FALSE(p.call("v", "ping", fw::Json::object()).get().ok());
  EXPECT_TRUE(p.window("main").has_value());  // records stay readable after the loop ended
}

}  // namespace
