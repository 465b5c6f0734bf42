// The strip page as the app ships it, on the real engine: what the links it draws ask of the
// network.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/layout.hpp"
#include "bridge/link_json.hpp"
#include "config/embedded_assets.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace quorvane {
namespace {

using fw_gtk_test::HttpServer;
using fw_gtk_test::run_js;
using fw_gtk_test::wait_until;

bool requested(const HttpServer& server, const std::string& path) {
  const auto all = server.requests();
  return std::find(all.begin(), all.end(), path) != all.end();
}

// A colour is a hash sign and six hexadecimal digits, nothing after them: anything more could
// make the strip load an address the service chose.
TEST(RailPage, AColourWithMoreAfterItFallsBackAndLoadsNothing) {
  HttpServer server;
  server.route("/favicon.ico",
               {200,
                "image/svg+xml",
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"/>)",
                {}});
  struct Case {
    std::string colour;
    std::string background;
  };
  const std::string fallback = "rgb(14, 165, 233)";
  const std::vector<Case> cases{
      {"#112233 url(" + server.url("/colour-image") + ")", fallback},
      {"#1122334", fallback},
      {"#AbCdEf", "rgb(171, 205, 239)"},
  };
  std::vector<Link> links;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    links.push_back({static_cast<std::int64_t>(i), "Pautan", server.url("/"), cases[i].colour, "P",
                     "app", false});
  }
  fw_gtk_test::AppOptions options;
  options.assets = embedded_asset_table();
  fw_gtk_test::GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    fw_gtk_test::make_window(
        ref, "main", 64, 400,
        {{fw::new_view_builder("rail", fw::ViewContent::built_in("rail.html")), {0, 0, 64, 400}}});
    ASSERT_TRUE(fw_gtk_test::wait_for_title(ref, "rail", "Pautan Saya"));
    eval_in_rail(ref, "window.renderLinks && window.renderLinks(" + write_link_list(links) + ")");
    // Barrier: an image the test itself puts beside the buttons, styled in the same pass. Once
    // it has loaded, an image the colours asked for would have been asked for too.
    ASSERT_TRUE(run_js(ref, "rail",
                       "const d = document.createElement('div');"
                       "d.style.cssText = 'width:8px;height:8px;background:url(" +
                           server.url("/barrier") + ")'; document.body.append(d); return true;")
                    .ok);
    ASSERT_TRUE(wait_until([&] {
      return run_js(ref, "rail",
                    "return performance.getEntriesByType('resource')"
                    ".some((e) => e.name.endsWith('/barrier'))")
                 .text == "true";
    }));
    EXPECT_TRUE(requested(server, "/favicon.ico")) << "the strip loaded nothing at all from the server";
    EXPECT_FALSE(requested(server, "/colour-image"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].colour);
      EXPECT_EQ(run_js(ref, "rail",
                       "return getComputedStyle(document.querySelector('[data-id=\"" +
                           std::to_string(i) + "\"]')).backgroundColor")
                    .text,
                "\"" + cases[i].background + "\"");
    }
  });
}

}  // namespace
}  // namespace quorvane
