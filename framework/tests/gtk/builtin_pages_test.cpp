// Built-in pages under the asset scheme: resolution, fallback, origin and isolation.
#include <gtest/gtest.h>

#include "asset_fixture.hpp"
#include "fw/assets.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

const Assets& pages() {
  static const Assets assets{
      {"/index.html", "<!doctype html><title>placeholder</title><p>index</p>"},
      {"/rail.html", "<!doctype html><title>rail</title><script src=\"rail.js\"></script>"},
      {"/rail.js", "window.railScript = 'loaded';"},
      {"/docs/index.html", "<!doctype html><title>docs</title>"},
  };
  return assets;
}

TEST(GtkBuiltInPages, PathsResolveWithTheAssetServiceFallbacks) {
  struct Case {
    std::string path;
    std::string title;
  };
  const std::vector<Case> cases{
      {"rail.html", "rail"},      {"rail", "rail"},     {"rail.html/", "rail"},
      {"docs", "docs"},           {"", "placeholder"},  {"no/such/page", "placeholder"},
      {"r%61il.html", "rail"},
  };
  AppOptions options;
  options.assets = pages().table();
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{blank_view("page"), {0, 0, 400, 300}}});
    for (const auto& c : cases) {
      ASSERT_TRUE(load_and_wait(ref, "page", fw::asset_url(c.path))) << c.path;
      EXPECT_EQ(run_js(ref, "page", "return document.title").text, "\"" + c.title + "\"")
          << c.path;
    }
    // A page's relative script comes from the table too, with a script mime type.
    ASSERT_TRUE(load_and_wait(ref, "page", fw::asset_url("rail.html")));
    EXPECT_EQ(run_js(ref, "page", "return window.railScript").text, "\"loaded\"");
  });
}

TEST(GtkBuiltInPages, BuiltInPageIsItsOwnSecureOrigin) {
  AppOptions options;
  options.assets = pages().table();
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300,
                {{fw::new_view_builder("page", fw::ViewContent::built_in("rail.html")),
                  {0, 0, 400, 300}}});
    ASSERT_TRUE(wait_for_title(ref, "page", "rail"));
    EXPECT_EQ(run_js(ref, "page", "return location.href").text, "\"fwapp://localhost/rail.html\"");
    EXPECT_EQ(run_js(ref, "page", "return window.isSecureContext").text, "true");
    EXPECT_EQ(run_js(ref, "page", "return location.protocol").text, "\"fwapp:\"");
  });
}

TEST(GtkBuiltInPages, MissingPageWithoutPlaceholderIsNotFound) {
  static const Assets no_index{{"/rail.html", "<title>rail</title>"}};
  AppOptions options;
  options.assets = no_index.table();
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{blank_view("page"), {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", fw::asset_url("missing.html")));
    EXPECT_EQ(run_js(ref, "page", "return document.body.innerText").text, "\"Not Found\"");
  });
}

TEST(GtkBuiltInPages, RemotePagesCannotReadBuiltInPages) {
  HttpServer server;
  server.page("/remote", "<!doctype html><title>remote</title>");
  AppOptions options;
  options.assets = pages().table();
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{blank_view("page"), {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", server.url("/remote")));
    const auto fetched = run_js(ref, "page",
                                "try { const r = await fetch('fwapp://localhost/rail.html');"
                                " return 'read ' + (await r.text()).length; }"
                                " catch (e) { return 'blocked'; }");
    EXPECT_EQ(fetched.text, "\"blocked\"");
  });
}

}  // namespace
}  // namespace fw_gtk_test
