// Clicks that ask for a new window, made with real X input (xdotool): links clicked with Ctrl or
// Shift held and target="_blank" links go to the view's new-window hook, and the view stays on
// its page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fw/plugins.hpp"
#include "gtk/navigation_policy.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"
#include "real_click.hpp"

namespace fw_gtk_test {
namespace {

// Each link is a block 300 wide and 30 high, stacked from the top with no body margin, so every
// link's middle falls inside the 400 by 400 view that click() aims at; the "cancelled" link's
// click is prevented and the "scripted" one is replaced by the page's own load of /next?by-script.
constexpr const char* kLinksPage = R"(<!doctype html><title>links</title>
<style>body { margin: 0 } a, svg { display: block; height: 30px; width: 300px }</style>
<a id="plain" href="/next?plain">plain</a>
<a id="blank" target="_blank" href="/next?blank">blank</a>
<a id="mail" href="mailto:someone@example.invalid">mail</a>
<svg><a id="svg" href="/next?svg"><rect width="300" height="30"/></a></svg>
<a id="cancelled" href="/next?cancelled">cancelled</a>
<a id="scripted" href="/next?scripted">scripted</a>
<a id="download" download href="/file.txt">download</a>
<a id="in-place" href="/next?in-place">in place</a>
<script>
  document.getElementById('cancelled').addEventListener('click', (e) => e.preventDefault());
  // Like the site script's PDF links: the page takes the click and loads an address itself.
  document.getElementById('scripted').addEventListener('click', (e) => {
    e.preventDefault();
    location.href = '/next?by-script';
  });
</script>)";

// `keys` is passed on as xdotool key names joined by "+", such as "ctrl"; empty gives a plain
// click.
void click(const fw::AppRef& ref, const std::string& view, const std::string& id,
           const std::string& keys = "") {
  click_element(ref, view, "document.getElementById('" + id + "')", keys);
}

// run_js gives its result as JSON text, so a title comes back quoted, and callers compare against
// "\"links\"" or "\"next\"".
std::string title(const fw::AppRef& ref, const std::string& view) {
  return run_js(ref, view, "return document.title").text;
}

AppOptions with_opener() {
  AppOptions options;
  options.configure = [](fw::AppBuilder& builder) {
    fw::register_plugin(builder, fw::opener_plugin());
  };
  return options;
}

// Filled by the view's hooks and reset with `recorded = {}` before each case; it must outlive the
// app run, since the hooks hold it by reference.
struct Recorded {
  std::vector<std::string> new_windows;
  std::vector<std::string> navigations;
};

// With `new_window_hook` false no new-window hook is set at all, so only navigations are recorded.
fw::ViewBuilder recording_view(const std::string& label, Recorded& recorded, bool new_window_hook) {
  auto builder = blank_view(label);
  if (new_window_hook) {
    // Deny means no second window is made, which the first test checks through list_windows having
    // one entry.
    fw::set_new_window_hook(builder, [&recorded](const fw::Url& url, const fw::WindowFeatures&) {
      recorded.new_windows.push_back(url.href());
      return fw::NewWindowResponse::Deny;
    });
  }
  // Returning true lets every navigation go on, so a recorded navigation is followed by the page
  // title turning to "next".
  fw::set_navigation_hook(builder, [&recorded](const fw::Url& url) {
    recorded.navigations.push_back(url.href());
    return true;
  });
  return builder;
}

// Runs `body` with a recording view "page" alone in a window.
void run_recording(Recorded& recorded, bool new_window_hook,
                   const std::function<void(const fw::AppRef&)>& body) {
  // The app lives only for this call, so the hooks that write to `recorded` stop when it returns.
  GtkApp app(with_opener());
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 400,
                {{recording_view("page", recorded, new_window_hook), {0, 0, 400, 400}}});
    body(ref);
  });
}

TEST(GtkNewWindowClicks, ReachTheNewWindowHookAndTheViewStays) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  HttpServer server;
  server.page("/links", kLinksPage);
  server.page("/next", "<!doctype html><title>next</title>");
  server.route("/file.txt", {200, "text/plain", "file", {}});
  struct Case {
    std::string link;
    std::string keys;
    std::string asked;  // what reaches the new-window hook
  };
  // Ctrl or Shift on an ordinary link, target="_blank" with and without keys, a mailto link, and a
  // link inside SVG; each should reach the hook with its own address.
  const std::vector<Case> cases{
      {"plain", "ctrl", server.url("/next?plain")},
      {"plain", "shift", server.url("/next?plain")},
      {"blank", "", server.url("/next?blank")},
      {"blank", "ctrl", server.url("/next?blank")},
      {"mail", "ctrl", "mailto:someone@example.invalid"},
      {"svg", "shift", server.url("/next?svg")},
  };
  Recorded recorded;
  run_recording(recorded, true, [&](const fw::AppRef& ref) {
    ASSERT_TRUE(load_and_wait(ref, "page", server.url("/links")));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.link + " " + c.keys);
      // The page is not reloaded between cases: each click was denied, so the view is still on
      // /links, which the title check below confirms.
      recorded = {};
      click(ref, "page", c.link, c.keys);
      // Comparing the whole vector with one entry also shows that a single click asked for a
      // single window.
      ASSERT_TRUE(wait_until([&] { return !recorded.new_windows.empty(); }));
      EXPECT_EQ(recorded.new_windows, std::vector<std::string>{c.asked});
      EXPECT_TRUE(recorded.navigations.empty());
      EXPECT_EQ(title(ref, "page"), "\"links\"");
    }
    EXPECT_EQ(fw::list_windows(ref).size(), 1u);
  });
}

// These cases leave the page, so it is loaded again at the top of each one.
TEST(GtkNewWindowClicks, ClicksThePageTakesOrPlainOnesDoNotAskForAWindow) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  HttpServer server;
  server.page("/links", kLinksPage);
  server.page("/next", "<!doctype html><title>next</title>");
  struct Case {
    std::string link;
    std::string keys;
    std::string navigated;  // where the view then goes, or "" to stay
  };
  const std::vector<Case> cases{
      {"plain", "", server.url("/next?plain")},
      {"scripted", "ctrl", server.url("/next?by-script")},
      {"cancelled", "ctrl", ""},
  };
  Recorded recorded;
  run_recording(recorded, true, [&](const fw::AppRef& ref) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.link + " " + c.keys);
      ASSERT_TRUE(load_and_wait(ref, "page", server.url("/links")));
      recorded = {};
      click(ref, "page", c.link, c.keys);
      // Nothing happens for a cancelled click, and an absence can't be waited for; the barrier's
      // navigation shows the earlier click was dealt with, and its being navigations[0] shows that
      // click navigated nowhere.
      if (c.navigated.empty()) {
        // Barrier: a plain click that must arrive after the first one.
        click(ref, "page", "in-place");
        ASSERT_TRUE(wait_until([&] { return !recorded.navigations.empty(); }));
        EXPECT_EQ(recorded.navigations[0], server.url("/next?in-place"));
      } else {
        ASSERT_TRUE(wait_until([&] { return !recorded.navigations.empty(); }));
        EXPECT_EQ(recorded.navigations[0], c.navigated);
      }
      // Every case ends on /next, the barrier case too, since "in-place" also points there.
      EXPECT_TRUE(wait_until([&] { return title(ref, "page") == "\"next\""; }));
      EXPECT_TRUE(recorded.new_windows.empty());
    }
  });
}

TEST(GtkNewWindowClicks, AViewWithoutNewWindowHookStaysOnItsPage) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  HttpServer server;
  server.page("/links", kLinksPage);
  server.page("/next", "<!doctype html><title>next</title>");
  Recorded recorded;
  run_recording(recorded, false, [&](const fw::AppRef& ref) {
    ASSERT_TRUE(load_and_wait(ref, "page", server.url("/links")));
    recorded = {};
    click(ref, "page", "plain", "ctrl");
    click(ref, "page", "in-place");
    ASSERT_TRUE(wait_until([&] { return !recorded.navigations.empty(); }));
    // The Ctrl-click on "plain" left no navigation behind, so the only one recorded is the
    // barrier's.
    EXPECT_EQ(recorded.navigations, std::vector<std::string>{server.url("/next?in-place")});
  });
}

TEST(GtkNewWindowClicks, ADownloadLinkStaysADownloadWithTheKeysHeld) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  HttpServer server;
  server.page("/links", kLinksPage);
  server.route("/file.txt", {200, "text/plain", "file", {}});
  // The process id keeps this folder apart from other runs; it is removed after the app is gone.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("fw-gtk-modified-download-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Recorded recorded;
  std::vector<std::filesystem::path> saved;
  GtkApp app(with_opener());
  app.run([&](const fw::AppRef& ref) {
    auto builder = recording_view("page", recorded, true);
    fw::set_download_hook(builder, [&](const fw::View&, fw::DownloadEvent& event) {
      // The requested destination keeps its file name but moves into `folder`; only a finished
      // download that succeeded and has a path counts as saved.
      if (auto* requested = std::get_if<fw::DownloadRequested>(&event)) {
        requested->destination = folder / requested->destination.filename();
      } else if (const auto* finished = std::get_if<fw::DownloadFinished>(&event)) {
        if (finished->success && finished->path) saved.push_back(*finished->path);
      }
      return true;
    });
    make_window(ref, "main", 400, 400, {{builder, {0, 0, 400, 400}}});
    ASSERT_TRUE(load_and_wait(ref, "page", server.url("/links")));
    for (const char* keys : {"ctrl", "shift"}) {
      SCOPED_TRACE(keys);
      // A second download would not overwrite the first.
      std::filesystem::remove(folder / "file.txt");
      saved.clear();
      click(ref, "page", "download", keys);
      ASSERT_TRUE(wait_until([&] { return !saved.empty(); }));
      // The file landing in `folder` shows the click went through the download hook rather than to
      // a new window, and the title shows the view stayed.
      EXPECT_EQ(saved[0].parent_path(), folder);
      EXPECT_EQ(title(ref, "page"), "\"links\"");
    }
    EXPECT_TRUE(recorded.new_windows.empty());
  });
  std::filesystem::remove_all(folder);
}

// A page that clicks its own link with Ctrl or Shift in the event, with no user behind it, asks
// for no window: the link loads in place, and the page cannot open the user's browser at will.
TEST(GtkNewWindowClicks, ScriptedClicksWithKeysLoadInPlace) {
  // No xdotool here: the page dispatches its own click on load, reading the keys from the query
  // string, so "ctrl,shift" sets both ctrlKey and shiftKey.
  HttpServer server;
  server.page("/self-click", R"(<!doctype html><title>self-click</title>
<a id="plain" href="/next?plain">plain</a>
<script>
  addEventListener('load', () => {
    const keys = new URLSearchParams(location.search).get('keys').split(',');
    document.getElementById('plain').dispatchEvent(new MouseEvent('click', {
      bubbles: true, cancelable: true, view: window,
      ctrlKey: keys.includes('ctrl'), shiftKey: keys.includes('shift'),
    }));
  });
</script>)");
  server.page("/next", "<!doctype html><title>next</title>");
  Recorded recorded;
  run_recording(recorded, true, [&](const fw::AppRef& ref) {
    for (const std::string keys : {"ctrl", "shift", "ctrl,shift"}) {
      SCOPED_TRACE(keys);
      recorded = {};
      const auto page = server.url("/self-click?keys=" + keys);
      const auto next = server.url("/next?plain");
      // Loading the page is all it takes; its load handler makes the click.
      ASSERT_TRUE(fw::navigate_view(*fw::find_view(ref, "page"), *fw::parse_url(page)).ok());
      // Waits for whichever outcome comes first, a window request or the navigation to
      // /next?plain, so a wrong outcome fails at once instead of timing out.
      ASSERT_TRUE(wait_until([&] {
        return !recorded.new_windows.empty() ||
               std::find(recorded.navigations.begin(), recorded.navigations.end(), next) !=
                   recorded.navigations.end();
      }));
      EXPECT_TRUE(recorded.new_windows.empty());
      EXPECT_TRUE(wait_until([&] { return title(ref, "page") == "\"next\""; }));
    }
  });
}

// WebKit reports no keys for a click the page dispatched, so the test above would also hold
// without the user-gesture check. The check stays, so that whatever the engine reports, a click
// no user made never asks for a window; this table keeps it.
TEST(GtkNewWindowClicks, OnlyTheUsersLinkClickWithCtrlOrShiftAsksForAWindow) {
  // Calls the decision directly, with no app or X input, so every row runs on any machine.
  constexpr auto kLink = WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  struct Case {
    WebKitNavigationType type;
    guint modifiers;
    bool user_gesture;
    bool asks;
  };
  // An extra modifier bit beside Shift still asks, Alt alone does not, a missing user gesture
  // refuses even with keys, and types other than a link click never ask.
  const std::vector<Case> cases{
      {kLink, GDK_CONTROL_MASK, true, true},
      {kLink, GDK_SHIFT_MASK | GDK_MOD2_MASK, true, true},
      {kLink, GDK_CONTROL_MASK, false, false},
      {kLink, GDK_SHIFT_MASK, false, false},
      {kLink, 0, true, false},
      {kLink, GDK_MOD1_MASK, true, false},
      {WEBKIT_NAVIGATION_TYPE_OTHER, GDK_CONTROL_MASK, true, false},
      {WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED, GDK_SHIFT_MASK, true, false},
  };
  for (const auto& c : cases) {
    // The message prints the row's type, modifiers and gesture so a failing case can be told
    // apart.
    EXPECT_EQ(fw::gtk::asks_for_new_window(c.type, c.modifiers, c.user_gesture), c.asks)
        << c.type << " " << c.modifiers << " " << c.user_gesture;
  }
}

}  // namespace
}  // namespace fw_gtk_test
