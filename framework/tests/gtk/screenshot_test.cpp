// Not a check: run by hand with FW_SCREENSHOT=<file.png> to picture a two-view window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "asset_fixture.hpp"
#include "fw/command.hpp"
#include "fw/remote_pattern.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

// A column of four coloured rounded squares with a letter each. It is served as the built-in asset
// "strip.html" and fills the 64-pixel-wide left view.
constexpr const char* kStrip = R"(<!doctype html><title>strip</title><style>
body{margin:0;background:#1f2430;display:flex;flex-direction:column;align-items:center;gap:10px;padding-top:12px}
div{width:40px;height:40px;border-radius:12px;color:#fff;font:bold 18px sans-serif;
    display:flex;align-items:center;justify-content:center}
</style><div style="background:#3b82f6">Q</div><div style="background:#10b981">G</div>
<div style="background:#f59e0b">K</div><div style="background:#ef4444">M</div>)";

// Served over local HTTP to the right view. On load it calls the 'hello' command and writes
// "bridge: " plus either the answer or the error into #bridge, so that paragraph stays empty only
// until the call settles.
constexpr const char* kSite = R"(<!doctype html><title>site</title><style>
body{font:15px sans-serif;margin:24px;color:#222} li{padding:6px 0;border-bottom:1px solid #eee}
</style><h2>Notifikasi</h2><p id="bridge"></p><ul><li>Laporan bulanan sedia</li>
<li>Mesyuarat esok 10 pagi</li><li>Fail baharu dikongsi</li></ul>
<script>invokeCommand('hello').then((v) => bridge.textContent = 'bridge: ' + v,
                                   (e) => bridge.textContent = 'bridge: ' + e);</script>)";

TEST(GtkScreenshot, DISABLED_TwoViews) {
  const char* file = std::getenv("FW_SCREENSHOT");
  ASSERT_NE(file, nullptr);
  static const Assets assets{{"/strip.html", kStrip}};
  HttpServer server;
  server.page("/site", kSite);
  AppOptions options;
  options.assets = assets.table();
  // Answers whatever command arrives with the same JSON string and returns true.
  options.command_handler = [](const fw::CommandCall& call) {
    call.answer(fw::Answer(fw::Json("answered by native code")));
    return true;
  };
  // The pattern covers every path on the test server's port. The grant lets the 'hello' command be
  // called from the view labelled "site" on pages matching it; .value() relies on the parse
  // succeeding.
  auto pattern = fw::acl::parse_remote_capability_url_pattern(
      "http://127.0.0.1:" + std::to_string(server.port()) + "/*");
  options.grants.allowed["hello"].push_back(fw::acl::Grant{std::move(pattern).value(), {"site"}, {}});
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    // The strip takes x 0 to 64, and the site takes the remaining 836 pixels, so 64 + 836 = 900,
    // the window's width. Both views run the full 560 height.
    make_window(ref, "main", 900, 560,
                {{fw::new_view_builder("strip", fw::ViewContent::built_in("strip.html")),
                  {0, 0, 64, 560}},
                 {fw::new_view_builder("site", fw::ViewContent::external(*fw::parse_url(server.url("/site")))),
                  {64, 0, 836, 560}}});
    // run_js returns its result as JSON text, so an empty paragraph reads back as two quote
    // characters. The wait ends once the answer or the error has been written.
    ASSERT_TRUE(wait_until([&] {
      return run_js(ref, "site", "return document.getElementById('bridge').textContent").text !=
             "\"\"";
    }));
    // The predicate never holds, so this only lets the full 1000 timeout pass before the capture.
    wait_until([] { return false; }, 1000);
    // ImageMagick's import grabs the whole root window, not only the app's window, into the file
    // named by FW_SCREENSHOT.
    const std::string command = std::string("import -window root ") + file;
    EXPECT_EQ(std::system(command.c_str()), 0);
  });
}

}  // namespace
}  // namespace fw_gtk_test
