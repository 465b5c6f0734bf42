// Link views that rest, and pages that grow without end, on the real engine. The rest time is
// shortened through the app's state, and the wait is the app's own timer.
#include "app/link_rest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/recovery.hpp"
#include "app/state.hpp"
#include "bridge/open_link.hpp"
#include "config/embedded_assets.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"
#include "real_click.hpp"
#include "web_processes.hpp"

namespace quorvane {
namespace {

using fw_gtk_test::GtkApp;
using fw_gtk_test::HttpServer;
using fw_gtk_test::run_js;
using fw_gtk_test::wait_until;
using std::chrono::milliseconds;

// Set into the app's resting state before the window is made, so link views rest after 1.5 s
// instead of the app's own time.
constexpr milliseconds kShortRest{1500};

fw_gtk_test::AppOptions app_options() {
  fw_gtk_test::AppOptions options;
  options.assets = embedded_asset_table();
  options.configure = [](fw::AppBuilder& builder) { register_app_state(builder); };
  return options;
}

// The window is 864 wide: 64 for the strip on the left and 800 for the site view beside it.
void make_main_window(const fw::AppRef& app) {
  fw::state_of<Resting>(app).rest_after = kShortRest;
  fw_gtk_test::make_window(app, kMainWindow, 864, 600,
                           {{fw_gtk_test::blank_view(kRailView), {0, 0, 64, 600}},
                            {fw_gtk_test::blank_view(kSiteView), {64, 0, 800, 600}}});
  // A sandboxed process takes its name only once it runs: wait for both, so the processes a
  // link view brings are told apart from these.
  for (const auto* label : {kRailView, kSiteView}) {
    EXPECT_TRUE(wait_until([&] { return run_js(app, label, "return 1").text == "1"; })) << label;
  }
}

Link local_link(std::int64_t id, const std::string& url) {
  return Link{id, "Pautan " + std::to_string(id), url, "#0ea5e9", "P", "app", false};
}

// `run_js` returns its result as JSON text, so a string title comes back in quotes.
bool has_title(const fw::AppRef& app, const std::string& label, const std::string& title) {
  return fw::find_view(app, label) &&
         run_js(app, label, "return document.title").text == "\"" + title + "\"";
}

// Opens the link and waits for its page; returns the web process that came with it.
pid_t open_and_wait(const fw::AppRef& app, std::int64_t id, const std::string& title) {
  // `set_difference` needs both lists sorted. Exactly one new web process is expected per opened
  // link, and 0 is returned when none appeared.
  auto before = fw_gtk_test::web_processes();
  std::sort(before.begin(), before.end());
  open_link_by_id(app, std::to_string(id));
  const auto label = "bm-" + std::to_string(id);
  EXPECT_TRUE(wait_until([&] { return has_title(app, label, title); })) << label;
  auto after = fw_gtk_test::web_processes();
  std::sort(after.begin(), after.end());
  std::vector<pid_t> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  EXPECT_EQ(added.size(), 1U) << label;
  return added.empty() ? 0 : added.front();
}

bool running(pid_t pid) {
  const auto processes = fw_gtk_test::web_processes();
  return std::find(processes.begin(), processes.end(), pid) != processes.end();
}

// Opening link 2 takes link 1 off show. After the rest time its view and its web process are gone,
// while the view on show keeps its own. Reopening link 1 after its address changed loads the new
// address.
TEST(GtkLinkRest, AViewOffShowRestsWithItsProcessAndComesBackAtItsLinksAddress) {
  HttpServer server;
  server.page("/one", "<!doctype html><title>one</title>");
  server.page("/moved", "<!doctype html><title>moved</title>");
  server.page("/two", "<!doctype html><title>two</title>");
  GtkApp app(app_options());
  app.run([&](const fw::AppRef& ref) {
    make_main_window(ref);
    fw::state_of<Links>(ref).links = {local_link(1, server.url("/one")),
                                      local_link(2, server.url("/two"))};
    const auto one = open_and_wait(ref, 1, "one");
    const auto two = open_and_wait(ref, 2, "two");
    EXPECT_TRUE(wait_until([&] { return !fw::find_view(ref, "bm-1") && !running(one); }));
    EXPECT_TRUE(running(two)) << "the view on show keeps its page";

    {
      auto& links = fw::state_of<Links>(ref);
      const std::lock_guard lock(links.mutex);
      links.links.front().url = server.url("/moved");
    }
    // The title "moved" shows the rested view was rebuilt from the link's current address.
    open_and_wait(ref, 1, "moved");
    EXPECT_TRUE(gtk_widget_get_visible(fw_gtk_test::view_widget(ref, "bm-1")));
  });
}

TEST(GtkLinkRest, ViewsWithATitleCountOrTypedTextKeepRunningWhileAPlainOneRests) {
  // Typing goes through real key events from xdotool, so the test cannot run without it.
  if (!fw_gtk_test::have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  HttpServer server;
  server.page("/count", "<!doctype html><title>(2) Peti masuk</title>");
  server.page("/form", "<!doctype html><title>form</title><input id=f autofocus>");
  server.page("/plain", "<!doctype html><title>plain</title>");
  server.page("/last", "<!doctype html><title>last</title>");
  GtkApp app(app_options());
  app.run([&](const fw::AppRef& ref) {
    make_main_window(ref);
    fw::state_of<Links>(ref).links = {
        local_link(1, server.url("/count")), local_link(2, server.url("/form")),
        local_link(3, server.url("/plain")), local_link(4, server.url("/last"))};
    open_and_wait(ref, 1, "(2) Peti masuk");
    open_and_wait(ref, 2, "form");
    fw_gtk_test::click_element(ref, "bm-2", "document.getElementById('f')");
    // Types "draf" with 20 ms between keys into the focused field.
    ASSERT_EQ(std::system("xdotool type --delay 20 'draf'"), 0);
    ASSERT_TRUE(wait_until([&] {
      return run_js(ref, "bm-2", "return document.getElementById('f').value").text == "\"draf\"";
    }));
    open_and_wait(ref, 3, "plain");
    open_and_wait(ref, 4, "last");

    ASSERT_TRUE(wait_until([&] { return !fw::find_view(ref, "bm-3"); }));
    // The plain view went at its time; the others have had twice that since.
    wait_until([] { return false; }, static_cast<int>(kShortRest.count() * 2));
    EXPECT_TRUE(fw::find_view(ref, "bm-1")) << "a title count keeps the view";
    EXPECT_TRUE(fw::find_view(ref, "bm-2")) << "typed text keeps the view";

    // Sent, as a chat page clears its field: nothing of the user's is left.
    ASSERT_TRUE(run_js(ref, "bm-2", "document.getElementById('f').value = ''; return 1").ok);
    EXPECT_TRUE(wait_until([&] { return !fw::find_view(ref, "bm-2"); }));
    EXPECT_TRUE(fw::find_view(ref, "bm-1"));
  });
}

// Reads `VmRSS`, in kiB, from the process's status file under `/proc`. The result is 0 when the
// file is gone or has no such line.
long rss_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long value = 0;
      status >> value;
      return value;
    }
  }
  return 0;
}

TEST(GtkLinkRest, APageThatAllocatesWithoutEndIsEndedBelowItsLimitAndReloaded) {
  HttpServer server;
  // 8 MiB touched every 50 ms: about 160 MiB a second, faster than any real page grows.
  server.page("/grow", R"(<!doctype html><title>grow</title><script>
    const kept = [];
    setInterval(() => { const a = new Uint8Array(8 << 20); a.fill(1); kept.push(a); }, 50);
  </script>)");
  GtkApp app(app_options());
  app.run([&](const fw::AppRef& ref) {
    make_main_window(ref);
    fw::state_of<Links>(ref).links = {local_link(1, server.url("/grow"))};
    const auto first = open_and_wait(ref, 1, "grow");
    long largest = 0;
    // Counts requests for the page; two or more means it was loaded again after the first load.
    const auto loads = [&] {
      const auto requests = server.requests();
      return std::count(requests.begin(), requests.end(), "/grow");
    };
    // Polls for up to 120000 ms, keeping the largest resident size seen across all web processes,
    // until the first process has gone and the page has been requested again.
    ASSERT_TRUE(wait_until(
        [&] {
          for (const auto pid : fw_gtk_test::web_processes())
            largest = std::max(largest, rss_kib(pid));
          return !running(first) && loads() >= 2;
        },
        120000));
    std::cout << "largest web process: " << largest / 1024 << " MiB\n";
    // Limits in kiB: 1536 × 1024 = 1572864 kiB (1.5 GiB) as the ceiling, and more than 1024 MiB to
    // show the page really grew.
    EXPECT_LT(largest, 1536L * 1024);
    EXPECT_GT(largest, 1024L * 1024) << "the page did grow up to the limit";
    // The reloaded view shows the page's title again.
    EXPECT_TRUE(wait_until([&] { return has_title(ref, "bm-1", "grow"); }));
  });
}

}  // namespace
}  // namespace quorvane
