// A view with a tab's tools, driven by real keys and mouse buttons through XTest: find in page,
// zoom kept per host across starts, back and forward, the link menu, and spell checking in the
// locale's languages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../support/fake_default_app.hpp"
#include "../support/temp_folder.hpp"
#include "desktop_probe.hpp"
#include "fw/plugins.hpp"
#include "fw/window.hpp"
#include "gtk/gtk_backend.hpp"
#include "gtk/spell_checking.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"
#include "real_click.hpp"

namespace fw_gtk_test {
namespace {

// The labels the tests match against. The find bar's count reads "<n> daripada <total>", e.g. "1
// daripada 3", and no match shows no_matches.
fw::TabTools texts() {
  fw::TabTools tools;
  tools.match_of = "daripada";
  tools.no_matches = "Tiada padanan";
  tools.open_in_browser = "Buka dalam pelayar";
  return tools;
}

// An external view for `url` with the tab tools enabled. The parsed URL is dereferenced, so `url`
// must parse.
fw::ViewBuilder tab_view(const std::string& label, const std::string& url) {
  auto builder = fw::new_view_builder(label, fw::ViewContent::external(*fw::parse_url(url)));
  fw::enable_tab_tools(builder, texts());
  return builder;
}

// Returns null when no view has `label` or the backend has no native view for its id. count_text
// and find_bar_open dereference the result unchecked, so they need a view "page".
fw::gtk::TabControls* controls(const fw::AppRef& ref, const std::string& label) {
  const auto view = fw::find_view(ref, label);
  if (!view) return nullptr;
  auto* native = gtk_backend(ref).native_view(view->id());
  return native != nullptr ? native->tab_controls() : nullptr;
}

// A shown window "main" with the given tab views over the same place, the first on show.
void open_window(const fw::AppRef& ref,
                 const std::vector<std::pair<std::string, std::string>>& views) {
  // Every view gets the same full-window rect, so they overlap. Hiding all but the first leaves it
  // on show.
  std::vector<std::pair<fw::ViewBuilder, fw::LogicalRect>> builders;
  for (const auto& [label, url] : views) {
    builders.emplace_back(tab_view(label, url), fw::LogicalRect{0, 0, 640, 480});
  }
  make_window(ref, "main", 640, 480, builders);
  // Starts at 1 so the first view stays visible.
  for (std::size_t i = 1; i < views.size(); ++i) {
    ASSERT_TRUE(fw::hide_child_view(*fw::find_view(ref, views[i].first)).ok());
  }
  auto* window = native_window(ref, "main");
  // Waits until the window is mapped and the first view has finished loading before focusing.
  // Otherwise the keys sent next might reach neither the window nor the page.
  ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)) != 0; }));
  ASSERT_TRUE(wait_until(
      [&] { return webkit_web_view_is_loading(web_view(ref, views.front().first)) == FALSE; }));
  // Gives the web view widget the keyboard focus so that shortcuts such as ctrl+f go to the view.
  gtk_widget_grab_focus(view_widget(ref, views.front().first));
}

// xdotool's own words after the window has the input focus ("key ctrl+f", "type abc", ...).
void xdotool(const fw::AppRef& ref, const std::vector<std::string>& words) {
  // windowfocus --sync blocks until "main" has the input focus, so the following words act on it.
  // Each call runs a fresh xdotool process and asserts that it exits with 0.
  std::vector<std::string> argv{"xdotool", "windowfocus", "--sync",
                                xid_text(native_window(ref, "main"))};
  argv.insert(argv.end(), words.begin(), words.end());
  Child child(argv, {});
  ASSERT_EQ(child.wait_exit(), 0);
}

// Moves the pointer over the middle of the view, then runs xdotool's `words` there.
void pointer_over(const fw::AppRef& ref, const std::string& label,
                  const std::vector<std::string>& words) {
  GtkWidget* widget = view_widget(ref, label);
  int x = 0;
  int y = 0;
  // The toplevel's origin in root coordinates. Adding 320 and 240 gives the middle of a 640x480
  // window, which is the view's middle only because the view fills the window.
  gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(widget)), &x, &y);
  // The pointer moves first, so mouse buttons in `words` land on the view.
  std::vector<std::string> all{"mousemove", std::to_string(x + 320), std::to_string(y + 240)};
  all.insert(all.end(), words.begin(), words.end());
  xdotool(ref, all);
}

// Empty once the bar has closed.
std::string count_text(const fw::AppRef& ref) {
  return gtk_label_get_text(controls(ref, "page")->find_bar().count());
}

bool find_bar_open(const fw::AppRef& ref) {
  return controls(ref, "page")->find_bar().is_open();
}

// Answers in JSON text, so id m1 reads back as "\"m1\"", and no selection gives "\"\"".
std::string selected_id(const fw::AppRef& ref) {
  return run_js(ref, "page",
                "const s = window.getSelection();"
                "return s.rangeCount ? s.anchorNode.parentElement.id : '';")
      .text;
}

TEST(GtkTabTools, FindCountsMovesWrapsAndCloses) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  HttpServer server;
  // The three matches differ only in case: apple, Apple and APPLE.
  server.page("/",
              "<p><span id=m1>apple</span> satu</p><p>dua <span id=m2>Apple</span></p>"
              "<p><span id=m3>APPLE</span> tiga</p>");
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    // "other" starts hidden and is only used later to switch views.
    open_window(ref, {{"page", server.url("/")}, {"other", "about:blank"}});
    xdotool(ref, {"key", "ctrl+f"});
    ASSERT_TRUE(wait_until([&] { return find_bar_open(ref); }));
    // Matching ignores case, so "aPPle" counts all three and selects the first.
    xdotool(ref, {"type", "aPPle"});  // any case
    ASSERT_TRUE(wait_until([&] { return count_text(ref) == "1 daripada 3"; })) << count_text(ref);
    EXPECT_EQ(selected_id(ref), "\"m1\"");

    struct Step {
      std::string key;
      std::string count;
      std::string selected;
    };
    // Traced from match 1: Return goes to 2 and ctrl+g to 3. The next ctrl+g wraps to 1.
    // shift+Return steps back from 1 and wraps to 3, and shift+ctrl+g steps back to 2.
    const Step steps[] = {
        {"Return", "2 daripada 3", "\"m2\""},       {"ctrl+g", "3 daripada 3", "\"m3\""},
        {"ctrl+g", "1 daripada 3", "\"m1\""},  // wraps around
        {"shift+Return", "3 daripada 3", "\"m3\""}, {"shift+ctrl+g", "2 daripada 3", "\"m2\""},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.key);
      xdotool(ref, {"key", step.key});
      ASSERT_TRUE(wait_until([&] { return count_text(ref) == step.count; })) << count_text(ref);
      EXPECT_TRUE(wait_until([&] { return selected_id(ref) == step.selected; }))
          << selected_id(ref);
    }

    // Typed after "aPPle", so the query becomes "aPPlezzz", which matches nothing.
    xdotool(ref, {"type", "zzz"});
    ASSERT_TRUE(wait_until([&] { return count_text(ref) == "Tiada padanan"; })) << count_text(ref);

    // Escape closes the bar, empties the count and hands the focus back to the page.
    xdotool(ref, {"key", "Escape"});
    ASSERT_TRUE(wait_until([&] { return !find_bar_open(ref); }));
    EXPECT_EQ(count_text(ref), "");
    EXPECT_TRUE(gtk_widget_has_focus(view_widget(ref, "page")));

    // Open again, then switch views: the bar closes with its view.
    xdotool(ref, {"key", "ctrl+f", "ctrl+a", "BackSpace"});
    // The field was cleared just before, so the query is exactly "apple" and the search starts
    // again at match 1.
    xdotool(ref, {"type", "apple"});
    ASSERT_TRUE(wait_until([&] { return count_text(ref) == "1 daripada 3"; })) << count_text(ref);
    // Hiding "page" and showing "other" must close the bar that belongs to "page".
    ASSERT_TRUE(fw::hide_child_view(*fw::find_view(ref, "page")).ok());
    ASSERT_TRUE(fw::show_child_view(*fw::find_view(ref, "other")).ok());
    EXPECT_FALSE(find_bar_open(ref));
    EXPECT_EQ(count_text(ref), "");
  });
}

double zoom_of(const fw::AppRef& ref) {
  return webkit_web_view_get_zoom_level(web_view(ref, "page"));
}

// Levels move in steps of 0.1, which doubles do not hold exactly, so a 0.001 tolerance is used.
// The wait runs up to 20000 because a level can take a while to apply after a load.
bool zoom_is(const fw::AppRef& ref, double level) {
  return wait_until([&] { return std::abs(zoom_of(ref) - level) < 0.001; }, 20000);
}

// Reads <XDG_CONFIG_HOME>/test.example.gtk/zoom.json. With exceptions off, a missing or broken
// file gives a discarded value instead of throwing, so comparisons against it just fail.
nlohmann::json zoom_file(const fw::TempFolder& config) {
  std::ifstream in(config.path() / "test.example.gtk" / "zoom.json");
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(GtkTabTools, ZoomKeysAndWheelKeepTheLevelPerHostAcrossLoadsAndStarts) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  // Points the config home at a temporary folder so the zoom file is written there. It is reset at
  // the end of the test.
  const fw::TempFolder config("qv-zoom-config");
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  HttpServer server;
  server.page("/a", "<p>a</p>");
  server.page("/b", "<p>b</p>");
  {
    GtkApp app;
    app.run([&](const fw::AppRef& ref) {
      open_window(ref, {{"page", server.url("/a")}});
      EXPECT_DOUBLE_EQ(zoom_of(ref), 1.0);
      struct Step {
        std::vector<std::string> input;
        double level;
      };
      // Each key moves the level by 0.1: plus gives 1.1, equal also zooms in to 1.2, minus gives
      // 1.1, ctrl+0 resets to 1.0, and minus gives 0.9.
      const Step steps[] = {
          {{"key", "ctrl+plus"}, 1.1}, {{"key", "ctrl+equal"}, 1.2}, {{"key", "ctrl+minus"}, 1.1},
          {{"key", "ctrl+0"}, 1.0},    {{"key", "ctrl+minus"}, 0.9},
      };
      for (const auto& step : steps) {
        SCOPED_TRACE(step.input.back());
        xdotool(ref, step.input);
        EXPECT_TRUE(zoom_is(ref, step.level)) << zoom_of(ref);
      }
      // Button 4 is the wheel turning up. Three turns with ctrl held take 0.9 to 1.2, that is 0.9
      // + 3 × 0.1.
      pointer_over(ref, "page",
                   {"keydown", "ctrl", "click", "4", "click", "4", "click", "4", "keyup", "ctrl"});
      EXPECT_TRUE(zoom_is(ref, 1.2)) << zoom_of(ref);
      // The file is keyed by host alone, without the port.
      EXPECT_EQ(zoom_file(config), nlohmann::json({{"127.0.0.1", 1.2}}));

      // The level follows the host, not the view.
      ASSERT_TRUE(load_and_wait(ref, "page", server.url("/b")));
      // /b is on the same host, so it gets that host's 1.2.
      EXPECT_TRUE(zoom_is(ref, 1.2));
      ASSERT_TRUE(load_and_wait(ref, "page", server.other_origin_url("/a")));
      // The other origin has no saved level, so it shows 1.0.
      EXPECT_TRUE(zoom_is(ref, 1.0));
      ASSERT_TRUE(load_and_wait(ref, "page", server.url("/a")));
      EXPECT_TRUE(zoom_is(ref, 1.2));
      // A reload keeps the host's level.
      ASSERT_TRUE(fw::reload_view(*fw::find_view(ref, "page")).ok());
      ASSERT_TRUE(
          wait_until([&] { return webkit_web_view_is_loading(web_view(ref, "page")) == FALSE; }));
      EXPECT_TRUE(zoom_is(ref, 1.2));
    });
  }
  {
    // A fresh app reads the file at start-up, so /b opens at 1.2 straight away.
    GtkApp again;
    again.run([&](const fw::AppRef& ref) {
      open_window(ref, {{"page", server.url("/b")}});
      EXPECT_TRUE(zoom_is(ref, 1.2)) << "not kept across starts";
      // Resetting to 1.0 drops the host's entry. That is why the file holds an empty object once
      // this app has ended.
      xdotool(ref, {"key", "ctrl+0"});
      EXPECT_TRUE(zoom_is(ref, 1.0));
    });
  }
  EXPECT_EQ(zoom_file(config), nlohmann::json::object());
  // Restores the environment so later tests in this process use the normal config home.
  unsetenv("XDG_CONFIG_HOME");
}

TEST(GtkTabTools, ADamagedZoomFileMeans100AndIsWrittenAnew) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  const fw::TempFolder config("qv-zoom-config");
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  std::filesystem::create_directories(config.path() / "test.example.gtk");
  // Truncated JSON. The app treats it as no saved levels: it starts at 1.0, not 2.0, and the first
  // change rewrites the file with only the new entry.
  std::ofstream(config.path() / "test.example.gtk" / "zoom.json") << "{\"127.0.0.1\": 2.0, \"x";
  HttpServer server;
  server.page("/", "<p>a</p>");
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    open_window(ref, {{"page", server.url("/")}});
    EXPECT_DOUBLE_EQ(zoom_of(ref), 1.0);
    xdotool(ref, {"key", "ctrl+plus"});
    EXPECT_TRUE(zoom_is(ref, 1.1));
  });
  EXPECT_EQ(zoom_file(config), nlohmann::json({{"127.0.0.1", 1.1}}));
  unsetenv("XDG_CONFIG_HOME");
}

// The path of the view's current URI, or "" when there is none or it does not parse.
std::string page_path(const fw::AppRef& ref) {
  const char* uri = webkit_web_view_get_uri(web_view(ref, "page"));
  const auto url = fw::parse_url(uri != nullptr ? uri : "");
  return url ? url->pathname() : "";
}

TEST(GtkTabTools, BackAndForwardByKeysAndMouseButtonsAskTheNavigationHook) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  HttpServer server;
  // The large font gives click_element a big target.
  server.page("/one", "<a id=next href='/two' style='font-size:40px'>dua</a>");
  server.page("/two", "<p>dua</p>");
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    std::vector<std::string> asked;
    bool refuse_one = false;
    auto builder = tab_view("page", server.url("/one"));
    // Records every path it is asked about and refuses only /one, and only while refuse_one is
    // set.
    fw::set_navigation_hook(builder, [&](const fw::Url& url) {
      asked.push_back(url.pathname());
      return !(refuse_one && url.pathname() == "/one");
    });
    make_window(ref, "main", 640, 480, {{std::move(builder), {0, 0, 640, 480}}});
    auto* window = native_window(ref, "main");
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)) != 0; }));
    ASSERT_TRUE(wait_until([&] {
      return page_path(ref) == "/one" && !webkit_web_view_is_loading(web_view(ref, "page"));
    }));
    // This navigation also goes through the hook. `asked` is cleared before each step, so it is
    // not counted.
    click_element(ref, "page", "document.getElementById('next')");
    ASSERT_TRUE(wait_until([&] { return page_path(ref) == "/two"; }));

    struct Step {
      std::vector<std::string> input;
      std::string path;
    };
    // The keyboard shortcuts and mouse buttons 8 and 9 each go one step back or forward. Each must
    // ask the hook exactly once, with the target path.
    const Step steps[] = {
        {{"key", "alt+Left"}, "/one"},
        {{"key", "alt+Right"}, "/two"},
        {{"click", "8"}, "/one"},
        {{"click", "9"}, "/two"},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.input.back());
      asked.clear();
      // The pointer is moved over the view first so that buttons 8 and 9 land on it.
      pointer_over(ref, "page", step.input);
      ASSERT_TRUE(wait_until([&] { return page_path(ref) == step.path; })) << page_path(ref);
      ASSERT_TRUE(
          wait_until([&] { return webkit_web_view_is_loading(web_view(ref, "page")) == FALSE; }));
      EXPECT_EQ(asked, std::vector<std::string>{step.path});
    }

    // A refused step back stays where it is.
    refuse_one = true;
    // The steps end on /two, so alt+Left asks about /one, which is now refused. The wait for
    // `asked` shows the hook was consulted, and the wait for loading to stop gives a refused load
    // time to settle.
    asked.clear();
    pointer_over(ref, "page", {"key", "alt+Left"});
    ASSERT_TRUE(wait_until([&] { return !asked.empty(); }));
    ASSERT_TRUE(
        wait_until([&] { return webkit_web_view_is_loading(web_view(ref, "page")) == FALSE; }));
    EXPECT_EQ(page_path(ref), "/two");
  });
}

// The context menu's items as the engine hands it over after the view's own handler.
struct MenuSeen {
  // The stock action of each top-level item, in menu order. Custom items show up here as
  // WEBKIT_CONTEXT_MENU_ACTION_CUSTOM.
  std::vector<WebKitContextMenuAction> actions;
  std::vector<GAction*> custom;  // the menu's own actions, alive while the menu is
  int menus = 0;
};

// Connected to "context-menu". It refills `seen` on every menu, so it always reflects the latest
// one. Returning FALSE lets the engine go on to show the menu.
gboolean record_menu(WebKitWebView* /*view*/, WebKitContextMenu* menu, GdkEvent* /*event*/,
                     WebKitHitTestResult* /*hit*/, MenuSeen* seen) {
  seen->actions.clear();
  seen->custom.clear();
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
    seen->actions.push_back(webkit_context_menu_item_get_stock_action(entry));
    if (seen->actions.back() == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM) {
      seen->custom.push_back(webkit_context_menu_item_get_gaction(entry));
    }
  }
  ++seen->menus;
  return FALSE;
}

bool has(const std::vector<WebKitContextMenuAction>& actions, WebKitContextMenuAction action) {
  return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// The labels of the context menu on screen, or none while no menu is up.
std::vector<std::string> menu_on_screen(GtkMenu** found) {
  std::vector<std::string> labels;
  // A popup menu sits in a toplevel of its own whose child is a GtkMenu, and only mapped ones
  // count. The list is freed, but the widgets in it are not owned.
  GList* tops = gtk_window_list_toplevels();
  for (GList* top = tops; top != nullptr; top = top->next) {
    auto* window = static_cast<GtkWidget*>(top->data);
    GtkWidget* child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    if (child == nullptr || !GTK_IS_MENU(child) || !gtk_widget_get_mapped(window)) continue;
    *found = GTK_MENU(child);
    GList* items = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* item = items; item != nullptr; item = item->next) {
      // Items without a label are skipped.
      if (!GTK_IS_MENU_ITEM(item->data)) continue;
      const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item->data));
      if (label != nullptr) labels.emplace_back(label);
    }
    g_list_free(items);
  }
  g_list_free(tops);
  return labels;
}

// Right-clicks `element` at (dx, dy) from its top left corner.
void right_click(const fw::AppRef& ref, const std::string& element, int dx = 5, int dy = 5) {
  // The element's viewport position plus the offset, returned as a JSON array of two numbers.
  const auto at = run_js(ref, "page",
                         "const r = document.getElementById('" + element +
                             "').getBoundingClientRect(); return [r.x + " + std::to_string(dx) +
                             ", r.y + " + std::to_string(dy) + "]");
  const auto point = nlohmann::json::parse(at.text);
  int x = 0;
  int y = 0;
  // Adds the window's root origin. This treats page coordinates as window coordinates, which holds
  // because the view fills the window from its top-left corner.
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(native_window(ref, "main"))), &x, &y);
  xdotool(ref, {"mousemove", std::to_string(x + point[0].get<int>()),
                std::to_string(y + point[1].get<int>()), "click", "3"});
}

TEST(GtkTabTools, LinkMenuDropsNewWindowItemsAndHandsWebLinksToTheOpener) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  // Registers a handler for http and https links and records each URL handed to it.
  const fw_test::FakeDefaultApp desktop("qv-tab-menu",
                                        {"x-scheme-handler/http", "x-scheme-handler/https"});
  HttpServer server;
  // One web link and one mailto link, to compare the menus they get.
  server.page("/",
              "<div style='font-size:30px'><a id=web href='http://example.invalid/x?y=1'>web</a>"
              "<br><a id=mail href='mailto:someone@example.invalid'>mail</a></div>");
  AppOptions options;
  options.configure = [](fw::AppBuilder& builder) {
    // The opener plugin is what the custom item hands web links to.
    fw::register_plugin(builder, fw::opener_plugin());
  };
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    open_window(ref, {{"page", server.url("/")}});
    MenuSeen seen;
    // record_menu stays connected for the Connection's lifetime.
    fw::gtk::Connection recorder(web_view(ref, "page"), "context-menu", &record_menu, &seen);

    right_click(ref, "web");
    GtkMenu* menu = nullptr;
    std::vector<std::string> labels;
    // The assignment inside the predicate keeps the last non-empty read for the checks below.
    ASSERT_TRUE(wait_until([&] { return !(labels = menu_on_screen(&menu)).empty(); }));
    // The menu must drop the new-window item but keep opening and copying the link.
    EXPECT_FALSE(has(seen.actions, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW));
    EXPECT_TRUE(has(seen.actions, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK));
    EXPECT_TRUE(has(seen.actions, WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD));
    // The one custom item is the "open in browser" entry carrying texts().open_in_browser.
    ASSERT_EQ(seen.custom.size(), 1U);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Buka dalam pelayar"), labels.end())
        << testing::PrintToString(labels);
    // Closes the menu, then activates the custom item's GAction directly instead of clicking it.
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    g_action_activate(seen.custom.front(), nullptr);
    ASSERT_TRUE(wait_until([&] { return !desktop.received().empty(); }));
    // The URL arrives whole, query included.
    EXPECT_EQ(desktop.received(), std::vector<std::string>{"http://example.invalid/x?y=1"});
    // Waits for the first menu to go, so the wait after the next right-click sees the new menu.
    ASSERT_TRUE(wait_until([&] { return menu_on_screen(&menu).empty(); }));

    right_click(ref, "mail");
    ASSERT_TRUE(wait_until([&] { return !(labels = menu_on_screen(&menu)).empty(); }));
    EXPECT_TRUE(has(seen.actions, WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD));
    EXPECT_TRUE(seen.custom.empty()) << "a mailto link offered to open in the browser";
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Buka dalam pelayar"), labels.end());
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  });
}

// Run by the test below in a process of its own, with the locale's languages it gives.
TEST(GtkTabTools, DISABLED_SpellingInTheLocalesLanguages) {
  // Set but empty means no language is expected. If unset, the assertion fails.
  const char* expected = std::getenv("QV_EXPECT_SPELLING");
  ASSERT_NE(expected, nullptr);
  const std::string language = expected;
  // The languages spell checking will use, taken from the locale.
  const auto languages = fw::gtk::spelling_languages();
  if (language.empty()) {
    EXPECT_TRUE(languages.empty()) << testing::PrintToString(languages);
  } else {
    ASSERT_EQ(languages, std::vector<std::string>{language})
        << "no dictionary for " << language << " (hunspell-en-us)";
  }
  HttpServer server;
  server.page("/", "<textarea id=text style='font-size:30px' spellcheck=true></textarea>");
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    open_window(ref, {{"page", server.url("/")}});
    auto* context = webkit_web_view_get_context(web_view(ref, "page"));
    // Spell checking must be on exactly when a language is expected.
    EXPECT_EQ(webkit_web_context_get_spell_checking_enabled(context) == TRUE, !language.empty());
    MenuSeen seen;
    fw::gtk::Connection recorder(web_view(ref, "page"), "context-menu", &record_menu, &seen);
    // The textarea needs the focus before typing reaches it.
    click_element(ref, "page", "document.getElementById('text')");
    ASSERT_TRUE(wait_until([&] {
      return run_js(ref, "page", "return document.activeElement.id").text == "\"text\"";
    }));
    // The trailing space ends the word, so it is complete when it is checked.
    xdotool(ref, {"type", "speling "});
    ASSERT_TRUE(wait_until([&] {
      return run_js(ref, "page", "return document.getElementById('text').value").text ==
             "\"speling \"";
    })) << run_js(ref, "page", "return document.getElementById('text').value").text;
    // With a 30px font, an offset of 40 by 20 falls inside "speling".
    right_click(ref, "text", 40, 20);  // the middle of the first word
    GtkMenu* menu = nullptr;
    ASSERT_TRUE(wait_until([&] { return !menu_on_screen(&menu).empty(); }));
    // Guesses only appear when a dictionary is in use.
    EXPECT_EQ(has(seen.actions, WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS), !language.empty());
    EXPECT_TRUE(has(seen.actions, WEBKIT_CONTEXT_MENU_ACTION_PASTE));
    // Without a dictionary there is no suggestion to choose.
    if (language.empty()) return;
    // Choosing a suggestion replaces the word.
    GtkWidget* spelling = nullptr;
    // Looks for the suggestion labelled "spelling" among the menu's items.
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* item = items; item != nullptr; item = item->next) {
      const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item->data));
      if (label != nullptr && std::string(label) == "spelling") spelling = GTK_WIDGET(item->data);
    }
    g_list_free(items);
    ASSERT_NE(spelling, nullptr) << testing::PrintToString(menu_on_screen(&menu));
    // Activating the suggestion replaces the word, and the menu is then closed.
    gtk_menu_item_activate(GTK_MENU_ITEM(spelling));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    EXPECT_TRUE(wait_until([&] {
      return run_js(ref, "page", "return document.getElementById('text').value").text ==
             "\"spelling \"";
    })) << run_js(ref, "page", "return document.getElementById('text').value").text;
  });
}

// Runs the disabled test above in child processes through run_self. Each child gets its own
// LANGUAGE and the language it should then find.
TEST(GtkTabTools, SpellingIsCheckedOnlyInTheLocalesLanguagesThatHaveADictionary) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  const std::string filter = "GtkTabTools.DISABLED_SpellingInTheLocalesLanguages";
  // en_US with its dictionary installed must give exactly en_US.
  EXPECT_EQ(run_self(filter, {{"LANGUAGE", "en_US"}, {"QV_EXPECT_SPELLING", "en_US"}}), 0);
  // Malay has no dictionary on a stock system; nothing is checked rather than all in English.
  EXPECT_EQ(run_self(filter, {{"LANGUAGE", "ms_MY"}, {"QV_EXPECT_SPELLING", ""}}), 0);
}

}  // namespace
}  // namespace fw_gtk_test
