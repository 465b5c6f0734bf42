// Built-in pages under the asset scheme: resolution, fallback, origin and isolation.
#include <gtest/gtest.h>

#include "asset_fixture.hpp"
#include "fw/assets.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

// One table built on first use; the static keeps its compressed bytes alive for the whole run, for
// every table handed out from it.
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
  // Each path should reach the page with the given title: a name without .html, a trailing slash,
  // a folder that has an index.html, an empty or unknown path falling back to /index.html, and a
  // percent-encoded letter decoded before lookup.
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
      // The load succeeds even for unknown paths, because they are served the placeholder page
      // rather than failing.
      ASSERT_TRUE(load_and_wait(ref, "page", fw::asset_url(c.path))) << c.path;
      // run_js gives its result as JSON text, so a string comes back wrapped in double quotes.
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
    // Built-in content loads without an explicit navigation, so the test waits for the title
    // instead of calling load_and_wait.
    make_window(ref, "main", 400, 300,
                {{fw::new_view_builder("page", fw::ViewContent::built_in("rail.html")),
                  {0, 0, 400, 300}}});
    ASSERT_TRUE(wait_for_title(ref, "page", "rail"));
    // href, isSecureContext and protocol together show that the page is served under the app's own
    // scheme and counts as a secure context.
    EXPECT_EQ(run_js(ref, "page", "return location.href").text, "\"fwapp://localhost/rail.html\"");
    EXPECT_EQ(run_js(ref, "page", "return window.isSecureContext").text, "true");
    EXPECT_EQ(run_js(ref, "page", "return location.protocol").text, "\"fwapp:\"");
  });
}

// The status the engine saw for the view's page.
guint main_status(const fw::AppRef& ref, const std::string& label) {
  // Either lookup may give null when the view has no main resource or no response yet; 0 is
  // returned for that case.
  WebKitWebResource* resource = webkit_web_view_get_main_resource(web_view(ref, label));
  WebKitURIResponse* response =
      resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
  return response != nullptr ? webkit_uri_response_get_status_code(response) : 0;
}

TEST(GtkBuiltInPages, MissingPageWithoutPlaceholderIsNotFound) {
  // This table has no /index.html, so a missing page has no placeholder to fall back to.
  static const Assets no_index{{"/rail.html", "<title>rail</title>"}};
  AppOptions options;
  options.assets = no_index.table();
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{blank_view("page"), {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", fw::asset_url("missing.html")));
    EXPECT_EQ(run_js(ref, "page", "return document.body.innerText").text, "\"Not Found\"");
    EXPECT_EQ(main_status(ref, "page"), 404U);
    // Loading a real page afterwards shows that the status is read per page and does not stay at
    // 404.
    ASSERT_TRUE(load_and_wait(ref, "page", fw::asset_url("rail.html")));
    EXPECT_EQ(main_status(ref, "page"), 200U);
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
    // The script answers 'blocked' when the fetch rejects and the text length otherwise, so a
    // failure shows how much was read.
    const auto fetched = run_js(ref, "page",
                                "try { const r = await fetch('fwapp://localhost/rail.html');"
                                " return 'read ' + (await r.text()).length; }"
                                " catch (e) { return 'blocked'; }");
    EXPECT_EQ(fetched.text, "\"blocked\"");
  });
}

// A remote page frames `url` and tells what became of it: "no frame" when the engine refused to
// make one, else the messages the framed page posted. A framed page that runs posts its message
// before its frame's load event; a message the page posts to itself after that event comes after
// it, so no wait of a fixed length is needed.
const char* const kFrameAndListen = R"js(
  const heard = [];
  addEventListener('message', (e) => heard.push(e.data));
  const frame = document.createElement('iframe');
  const loaded = new Promise((done) => frame.addEventListener('load', done));
  frame.src = url;
  document.body.append(frame);
  if (!frame.contentWindow) return 'no frame';
  await loaded;
  await new Promise((done) => {
    addEventListener('message', (e) => { if (e.data === 'barrier') done(); });
    postMessage('barrier', '*');
  });
  return heard.filter((m) => m !== 'barrier').join(',');
)js";

TEST(GtkBuiltInPages, RemotePagesCannotFrameBuiltInPages) {
  static const Assets framed{
      {"/index.html", "<title>placeholder</title>"},
      {"/framed.html", "<title>framed</title><script>parent.postMessage('ran', '*');</script>"},
  };
  HttpServer server;
  server.page("/remote", "<!doctype html><title>remote</title><body></body>");
  server.page("/framed", "<!doctype html><script>parent.postMessage('ran', '*');</script>");
  AppOptions options;
  options.assets = framed.table();
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{blank_view("page"), {0, 0, 400, 300}}});
    // Both framed pages post the same message, so the two cases differ only in where the frame is
    // served from.
    const struct {
      std::string url;
      std::string heard;
    } cases[] = {
        {server.url("/framed"), "\"ran\""},  // the rig hears a framed page that runs
        {fw::asset_url("framed.html"), "\"no frame\""},
    };
    for (const auto& c : cases) {
      // The remote page is reloaded for each case, so a frame left over from the previous case
      // cannot post into it.
      ASSERT_TRUE(load_and_wait(ref, "page", server.url("/remote"))) << c.url;
      // kFrameAndListen reads a variable named url, so the case's URL is declared ahead of it as a
      // string literal.
      const auto outcome = run_js(ref, "page", "const url = '" + c.url + "';" + kFrameAndListen);
      // Refusal shows up as the 'no frame' result and not as a script error, so ok holds in both
      // cases.
      EXPECT_TRUE(outcome.ok) << c.url;
      EXPECT_EQ(outcome.text, c.heard) << c.url;
    }
  });
}

}  // namespace
}  // namespace fw_gtk_test
