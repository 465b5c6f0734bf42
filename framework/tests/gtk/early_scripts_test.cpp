// Scripts sent to a view before its first page has loaded must reach that page.
#include <gtest/gtest.h>

#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

TEST(GtkEarlyScripts, ScriptsSentBeforeTheFirstLoadRunInTheLoadedPage) {
  HttpServer server;
  server.page("/strip.html",
              "<!doctype html><title>page</title><script>"
              "window.receive = v => { document.title = document.title + ' ' + v; };"
              "</script>");
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    const auto url = fw::parse_url(server.url("/strip.html"));
    ASSERT_TRUE(url.has_value());
    auto window = make_window(ref, "main", 400, 300, {});
    auto view = fw::add_child_view(window, fw::new_view_builder("strip", fw::ViewContent::external(*url)),
                                   {0, 0}, {400, 300});
    ASSERT_TRUE(view.ok());
    // Sent at once, while the page is still on its way, and in this order.
    ASSERT_TRUE(fw::run_script(*view, "window.receive && window.receive(1)").ok());
    ASSERT_TRUE(fw::run_script(*view, "window.receive && window.receive(2)").ok());
    ASSERT_TRUE(wait_until([&] {
      const char* title = webkit_web_view_get_title(web_view(ref, "strip"));
      return title != nullptr && std::string(title) == "page 1 2";
    }));
    // Once loaded, scripts run straight away.
    ASSERT_TRUE(fw::run_script(*view, "window.receive(3)").ok());
    EXPECT_TRUE(wait_until([&] {
      return std::string(webkit_web_view_get_title(web_view(ref, "strip"))) == "page 1 2 3";
    }));
  });
}

}  // namespace
}  // namespace fw_gtk_test
