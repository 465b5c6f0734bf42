// The app's views come back by themselves on the real engine: after their web processes were
// killed, while the service can't be reached and once it is back, and a link view whose load
// failed when it is opened again. The times it took are printed, for the record.
#include "app/recovery.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <iostream>
#include <string>

#include "app/app_state.hpp"
#include "app/state.hpp"
#include "bridge/open_link.hpp"
#include "bridge/view_recovery.hpp"
#include "config/embedded_assets.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"
#include "web_processes.hpp"

namespace quorvane {
namespace {

using fw_gtk_test::GtkApp;
using fw_gtk_test::HttpServer;
using fw_gtk_test::run_js;
using fw_gtk_test::wait_until;
using Clock = std::chrono::steady_clock;

fw_gtk_test::AppOptions app_options() {
  fw_gtk_test::AppOptions options;
  options.assets = embedded_asset_table();
  options.configure = [](fw::AppBuilder& builder) { register_app_state(builder); };
  return options;
}

// The strip and the site view with the hooks the setup step gives them.
fw::Window make_main_window(const fw::AppRef& app, const std::string& site_address) {
  auto rail = fw::new_view_builder(kRailView, fw::ViewContent::built_in("rail.html"));
  fw::set_view_event_hook(rail, [app](const fw::View& view, fw::ViewEvent& event) {
    rail_view_event(app, view, event);
  });
  auto site =
      fw::new_view_builder(kSiteView, fw::ViewContent::external(*fw::parse_url(site_address)));
  fw::set_view_event_hook(site, [app](const fw::View& view, fw::ViewEvent& event) {
    site_view_event(app, view, event);
  });
  return fw_gtk_test::make_window(app, kMainWindow, 664, 500,
                                  {{rail, {0, 0, 64, 500}}, {site, {64, 0, 600, 500}}});
}

Link local_link(std::int64_t id, const std::string& url) {
  return Link{id, "Pautan " + std::to_string(id), url, "#0ea5e9", "P", "app", false};
}

std::uint16_t refused_port() {
  const HttpServer gone;
  return gone.port();
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(GtkRecovery, KilledWebProcessesComeBackWithTheirPagesAndTheStripWithItsLinks) {
  HttpServer server;
  server.page("/app", "<!doctype html><title>app</title>");
  GtkApp app(app_options());
  app.run([&](const fw::AppRef& ref) {
    {
      auto& links = fw::state_of<Links>(ref);
      links.links = {local_link(1, server.url("/one")), local_link(2, server.url("/two"))};
      fw::state_of<Unread>(ref).count = 3;
    }
    make_main_window(ref, server.url("/app"));
    // A fresh page of each view, drawn from the state: no marker of the page before.
    const std::string strip_state = R"(return [window.marker === undefined,
        document.querySelectorAll('#links .rb').length, document.querySelector('.is .n').textContent])";
    const std::string site_state = "return [window.marker === undefined, document.title]";
    ASSERT_TRUE(
        wait_until([&] { return run_js(ref, kRailView, strip_state).text == R"([true,2,"3"])"; }));
    ASSERT_TRUE(
        wait_until([&] { return run_js(ref, kSiteView, site_state).text == R"([true,"app"])"; }));
    ASSERT_TRUE(run_js(ref, kRailView, "window.marker = 1").ok);
    ASSERT_TRUE(run_js(ref, kSiteView, "window.marker = 1").ok);

    const auto processes = fw_gtk_test::web_processes();
    ASSERT_GE(processes.size(), 2U);
    const auto killed = Clock::now();
    for (const auto pid : processes) ::kill(pid, SIGKILL);
    EXPECT_TRUE(
        wait_until([&] { return run_js(ref, kSiteView, site_state).text == R"([true,"app"])"; }));
    std::cout << "site page answering " << seconds_since(killed)
              << " s after its process was killed\n";
    EXPECT_TRUE(
        wait_until([&] { return run_js(ref, kRailView, strip_state).text == R"([true,2,"3"])"; }));
    std::cout << "strip drawn again " << seconds_since(killed)
              << " s after its process was killed\n";
  });
}

TEST(GtkRecovery, WhileTheServiceIsDownTheSiteViewShowsTheAppsPageAndLoadsTheSiteOnceItIsUp) {
  const auto port = refused_port();
  const auto address = "http://127.0.0.1:" + std::to_string(port) + "/app";
  GtkApp app(app_options());
  app.run([&](const fw::AppRef& ref) {
    make_main_window(ref, address);
    const std::string page = R"(return [document.querySelector('h1')?.textContent ?? null,
        document.querySelector('img')?.naturalWidth ?? 0])";
    ASSERT_TRUE(wait_until([&] {
      return run_js(ref, kSiteView, page).text == R"(["Perkhidmatan tidak dapat dihubungi",96])";
    }));
    EXPECT_STREQ(webkit_web_view_get_uri(fw_gtk_test::web_view(ref, kSiteView)), address.c_str());

    HttpServer server(port);
    server.page("/app", "<!doctype html><title>app</title>");
    const auto up = Clock::now();
    ASSERT_TRUE(wait_until(
        [&] { return run_js(ref, kSiteView, "return document.title").text == "\"app\""; }));
    std::cout << "site loaded " << seconds_since(up) << " s after the service came up\n";
  });
}

TEST(GtkRecovery, TheAppsPageTriesTheAddressAgainAtOnceWhenAsked) {
  const auto port = refused_port();
  const auto address = "http://127.0.0.1:" + std::to_string(port) + "/app";
  GtkApp app(app_options());
  app.run([&](const fw::AppRef& ref) {
    make_main_window(ref, address);
    const std::string button = R"(return document.querySelector('button')?.textContent ?? null)";
    ASSERT_TRUE(
        wait_until([&] { return run_js(ref, kSiteView, button).text == "\"Cuba sekarang\""; }));
    cancel_site_retry(ref);  // only the button can load it now

    HttpServer server(port);
    server.page("/app", "<!doctype html><title>app</title>");
    ASSERT_TRUE(run_js(ref, kSiteView, "document.querySelector('button').click()").ok);
    EXPECT_TRUE(wait_until(
        [&] { return run_js(ref, kSiteView, "return document.title").text == "\"app\""; }, 20000));
    EXPECT_STREQ(webkit_web_view_get_uri(fw_gtk_test::web_view(ref, kSiteView)), address.c_str());
  });
}

TEST(GtkRecovery, ASitePageThatLoopsForeverIsEndedAndLoadedAgainWhileTheAppKeepsAnswering) {
  HttpServer server;
  server.page("/app",
              "<!doctype html><title>app</title><script>"
              "addEventListener('load', () => setTimeout(() => { for (;;) {} }, 200))"
              "</script>");
  GtkApp app(app_options());
  app.run([&](const fw::AppRef& ref) {
    make_main_window(ref, server.url("/app"));
    // Read from the view, not the page, which soon answers nothing.
    const auto shown_title = [&] {
      const char* title = webkit_web_view_get_title(fw_gtk_test::web_view(ref, kSiteView));
      return std::string(title != nullptr ? title : "");
    };
    ASSERT_TRUE(wait_until([&] { return shown_title() == "app"; }));
    const auto hung = Clock::now();
    server.page("/app", "<!doctype html><title>back</title>");
    // Meanwhile the main loop and the strip go on as ever.
    EXPECT_TRUE(
        wait_until([&] { return run_js(ref, kRailView, "return 1 + 1").text == "2"; }, 10000));
    const auto left = std::chrono::seconds(45) - (Clock::now() - hung);
    EXPECT_TRUE(wait_until(
        [&] { return shown_title() == "back"; },
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count())));
    std::cout << "site page answering again " << seconds_since(hung)
              << " s after it started to loop\n";
    EXPECT_EQ(run_js(ref, kSiteView, "return document.title").text, "\"back\"");
    EXPECT_EQ(run_js(ref, kRailView, "return 1 + 1").text, "2");
  });
}

TEST(GtkRecovery, ALinkViewWhoseLoadFailedLoadsAgainWhenOpenedAgain) {
  const auto port = refused_port();
  const auto address = "http://127.0.0.1:" + std::to_string(port) + "/page";
  GtkApp app(app_options());
  app.run([&](const fw::AppRef& ref) {
    fw::state_of<Links>(ref).links = {local_link(7, address)};
    make_main_window(ref, "about:blank");
    open_link_by_id(ref, "7");
    ASSERT_TRUE(wait_until([&] { return link_view_failed(ref, "bm-7"); }));

    HttpServer server(port);
    server.page("/page", "<!doctype html><title>page</title>");
    open_link_by_id(ref, "7");
    EXPECT_TRUE(wait_until(
        [&] { return run_js(ref, "bm-7", "return document.title").text == "\"page\""; }));
  });
}

}  // namespace
}  // namespace quorvane
