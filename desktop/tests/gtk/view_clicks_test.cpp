// The site view and a link view as the app builds them, on the real engine, clicked with real X
// input: new-window clicks reach the desktop's default application and the view stays on its
// page; the site script's PDF and SVG links work in WebKit. The default application is a fake
// that writes down what it was given, under a private XDG_DATA_HOME.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/downloads.hpp"
#include "bridge/link_view.hpp"
#include "bridge/site_policy.hpp"
#include "bridge/site_script.hpp"
#include "config/settings.hpp"
#include "fake_default_app.hpp"
#include "fw/plugins.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"
#include "real_click.hpp"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using fw_gtk_test::click_element;
using fw_gtk_test::GtkApp;
using fw_gtk_test::HttpServer;
using fw_gtk_test::run_js;
using fw_gtk_test::wait_until;

// A home and a desktop whose default application for web, mail and PDF writes down each
// argument. GIO reads these folders on first use, so this is set up before any test.
struct FakeDesktop : fw_test::FakeDefaultApp {
  FakeDesktop()
      : FakeDefaultApp("qv-view-clicks", {"x-scheme-handler/https", "x-scheme-handler/http",
                                          "x-scheme-handler/mailto", "application/pdf"}) {
    fs::create_directories(downloads());
    setenv("HOME", (root / "home").c_str(), 1);
  }

  [[nodiscard]] fs::path downloads() const { return root / "home" / "Downloads"; }
};

FakeDesktop& fake_desktop() {
  static FakeDesktop desktop;
  return desktop;
}
[[maybe_unused]] const FakeDesktop& k_set_up_early = fake_desktop();

fw_gtk_test::AppOptions with_opener() {
  fw_gtk_test::AppOptions options;
  options.configure = [](fw::AppBuilder& builder) {
    fw::register_plugin(builder, fw::opener_plugin());
  };
  return options;
}

// Every request of the views goes to the local server, so the site view can be on the
// service's host over plain http, which its policy and its script both take.
void route_through(const fw::AppRef& ref, const HttpServer& server) {
  auto* context = webkit_web_view_get_context(fw_gtk_test::web_view(ref, "probe"));
  auto* proxy = webkit_network_proxy_settings_new(
      ("http://127.0.0.1:" + std::to_string(server.port())).c_str(), nullptr);
  webkit_website_data_manager_set_network_proxy_settings(
      webkit_web_context_get_website_data_manager(context), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
      proxy);
  webkit_network_proxy_settings_free(proxy);
}

fw::ViewBuilder probe_view() {
  return fw::new_view_builder("probe", fw::ViewContent::external(*fw::parse_url("about:blank")));
}

// What the site view and a link view both get: no drop interception, the app's download
// handler, and its new-window handler.
void add_view_hooks(fw::ViewBuilder& view, const fw::AppRef& app) {
  fw::disable_drop_handler(view);
  fw::set_new_window_hook(view, [app](const fw::Url& url, const fw::WindowFeatures& features) {
    return link_view_new_window(app, url, features);
  });
  fw::set_download_hook(view, [app](const fw::View& v, fw::DownloadEvent& event) {
    return download_handler(app, v, event);
  });
}

// The site view as the setup step builds it.
fw::ViewBuilder site_view(const fw::AppRef& app) {
  const auto address = "http://" + std::string(kServiceHost) + "/app";
  auto site = fw::new_view_builder("quorva", fw::ViewContent::external(*fw::parse_url(address)));
  fw::add_init_script(site, site_init_script(kServiceHost), true);
  fw::set_navigation_hook(site,
                          [app](const fw::Url& url) { return site_navigation_handler(app, url); });
  add_view_hooks(site, app);
  return site;
}

// A link view as opening a link builds it.
fw::ViewBuilder link_view(const fw::AppRef& app, const std::string& url) {
  auto view = fw::new_view_builder("bm-42", fw::ViewContent::external(*fw::parse_url(url)));
  add_view_hooks(view, app);
  return view;
}

std::string title(const fw::AppRef& ref, const std::string& view) {
  return run_js(ref, view, "return document.title").text;
}

bool received(const std::vector<std::string>& expected) {
  return wait_until([&] { return fake_desktop().received() == expected; });
}

std::string by_id(const std::string& id) {
  return "document.getElementById('" + id + "')";
}

class ViewClicks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fw_gtk_test::have_xdotool()) GTEST_SKIP() << "xdotool is missing";
    fs::remove(fake_desktop().record);
    for (const auto& file : fs::directory_iterator(fake_desktop().downloads())) fs::remove(file);
  }
};

TEST_F(ViewClicks, LinkViewSendsNewWindowClicksToTheDefaultApplication) {
  HttpServer server;
  server.page("/mail", R"(<!doctype html><title>mail</title>
    <style>a { display: block; height: 30px }</style>
    <a id="ctrl" href="https://elsewhere.example/ctrl">ctrl</a>
    <a id="blank" target="_blank" href="https://elsewhere.example/blank">blank</a>
    <a id="mail" href="mailto:someone@example.org">mail</a>)");
  GtkApp app(with_opener());
  app.run([&](const fw::AppRef& ref) {
    fw_gtk_test::make_window(ref, "main", 600, 400,
                             {{link_view(ref, server.url("/mail")), {0, 0, 600, 400}}});
    ASSERT_TRUE(wait_until([&] { return title(ref, "bm-42") == "\"mail\""; }));

    click_element(ref, "bm-42", by_id("ctrl"), "ctrl");
    ASSERT_TRUE(received({"https://elsewhere.example/ctrl"}));
    click_element(ref, "bm-42", by_id("blank"));
    ASSERT_TRUE(received({"https://elsewhere.example/ctrl", "https://elsewhere.example/blank"}));
    click_element(ref, "bm-42", by_id("mail"), "shift");
    EXPECT_TRUE(received({"https://elsewhere.example/ctrl", "https://elsewhere.example/blank",
                          "mailto:someone@example.org"}));
    EXPECT_EQ(title(ref, "bm-42"), "\"mail\"");
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/mail"});
  });
}

constexpr const char* kSitePage = R"(<!doctype html><title>app</title>
<style>a, svg { display: block; height: 30px; width: 400px }</style>
<a id="external" href="https://other.example/x">external</a>
<a id="own" href="/notifications">own page</a>
<a id="pdf" href="/docs/Laporan.pdf?q=caf%E9&amp;a=a%20b&amp;dl=0">pdf</a>
<svg><a id="svg-pdf" href="/docs/svg.pdf"><rect width="400" height="30"/></a></svg>
<svg><a id="svg-page" href="/page2"><rect width="400" height="30"/></a></svg>
<a id="blank" target="_blank" href="/page2?blank">blank</a>)";

TEST_F(ViewClicks, SiteViewSendsModifiedClicksOutButKeepsItsPdfsAndSvgLinks) {
  HttpServer server;
  server.page("/app", kSitePage);
  server.page("/page2", "<!doctype html><title>page2</title>");
  const std::vector<std::pair<std::string, std::string>> attachment{
      {"Content-Disposition", "attachment"}};
  server.route("/docs/Laporan.pdf", {200, "application/pdf", "%PDF-1.4 a", attachment});
  server.route("/docs/svg.pdf", {200, "application/pdf", "%PDF-1.4 b", attachment});
  const auto downloads = fake_desktop().downloads();
  const std::string site = "http://" + std::string(kServiceHost);
  GtkApp app(with_opener());
  app.run([&](const fw::AppRef& ref) {
    auto window = fw_gtk_test::make_window(ref, "main", 600, 400, {{probe_view(), {0, 0, 1, 1}}});
    route_through(ref, server);
    ASSERT_TRUE(fw::add_child_view(window, site_view(ref), {0, 0}, {600, 400}).ok());
    ASSERT_TRUE(wait_until([&] { return title(ref, "quorva") == "\"app\""; }));

    // Ctrl or Shift: out to the default application, the site's own pages too.
    click_element(ref, "quorva", by_id("external"), "ctrl");
    ASSERT_TRUE(received({"https://other.example/x"}));
    click_element(ref, "quorva", by_id("own"), "shift");
    ASSERT_TRUE(received({"https://other.example/x", site + "/notifications"}));

    // A PDF of the site keeps its rule: a download with dl=1, every other byte kept, opened.
    click_element(ref, "quorva", by_id("pdf"), "ctrl");
    ASSERT_TRUE(received({"https://other.example/x", site + "/notifications",
                          (downloads / "Laporan.pdf").string()}));
    click_element(ref, "quorva", by_id("svg-pdf"));
    ASSERT_TRUE(received({"https://other.example/x", site + "/notifications",
                          (downloads / "Laporan.pdf").string(), (downloads / "svg.pdf").string()}));
    const auto requests = server.requests();
    EXPECT_NE(
        std::find(requests.begin(), requests.end(), "/docs/Laporan.pdf?q=caf%E9&a=a%20b&dl=1"),
        requests.end());
    EXPECT_NE(std::find(requests.begin(), requests.end(), "/docs/svg.pdf?dl=1"), requests.end());
    EXPECT_EQ(title(ref, "quorva"), "\"app\"");

    // Plain clicks stay in the site: an SVG link, and a new-window link.
    click_element(ref, "quorva", by_id("svg-page"));
    ASSERT_TRUE(wait_until(
        [&] { return run_js(ref, "quorva", "return location.pathname").text == "\"/page2\""; }));
    ASSERT_TRUE(fw_gtk_test::load_and_wait(ref, "quorva", site + "/app"));
    click_element(ref, "quorva", by_id("blank"));
    ASSERT_TRUE(wait_until([&] {
      return run_js(ref, "quorva", "return location.href").text == "\"" + site + "/page2?blank\"";
    }));
    EXPECT_EQ(fake_desktop().received().size(), 4U);
  });
}

}  // namespace
}  // namespace quorvane
