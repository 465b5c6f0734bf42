// Cookies and local storage persist under the data folder keyed by the app identifier, so a
// second run of the app finds what the first one stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

// An unset FW_TEST_PORT gives port 0, so a URL is still formed.
std::string server_url(const std::string& path) {
  const char* port = std::getenv("FW_TEST_PORT");
  return std::string("http://127.0.0.1:") + (port != nullptr ? port : "0") + path;
}

// Each call starts a new app and loads /store from the parent's server before running body.
void in_one_run(const std::function<void(const fw::AppRef&)>& body) {
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300,
                {{fw::new_view_builder("page",
                                       fw::ViewContent::external(*fw::parse_url("about:blank"))),
                  {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", server_url("/store")));
    body(ref);
  });
}

// Run only from StorageSurvivesARestart, each in a process of its own.
TEST(GtkWebsiteData, DISABLED_FirstRunStores) {
  in_one_run([](const fw::AppRef& ref) {
    // max-age makes it a persistent cookie rather than a session cookie.
    EXPECT_EQ(run_js(ref, "page",
                     "localStorage.setItem('seen', '41');"
                     "document.cookie = 'session=abc; max-age=3600; path=/';"
                     "return localStorage.getItem('seen')")
                  .text,
              "\"41\"");
  });
}

TEST(GtkWebsiteData, DISABLED_SecondRunFinds) {
  in_one_run([](const fw::AppRef& ref) {
    // Both values are joined into one string, e.g. "41|session=abc", so a single comparison checks
    // storage and cookie.
    EXPECT_EQ(run_js(ref, "page", "return localStorage.getItem('seen') + '|' + document.cookie").text,
              "\"41|session=abc\"");
  });
}

TEST(GtkWebsiteData, StorageSurvivesARestart) {
  HttpServer server;
  server.page("/store", "<!doctype html><title>store</title>");
  const auto home = std::filesystem::temp_directory_path() /
                    ("fw-gtk-data-" + std::to_string(::getpid()));
  // Clears leftovers of an earlier run with the same process id.
  std::filesystem::remove_all(home);
  // Both runs get the same environment, so the second reads what the first stored under the same
  // data and cache folders.
  const std::map<std::string, std::string> env{{"XDG_DATA_HOME", (home / "data").string()},
                                               {"XDG_CACHE_HOME", (home / "cache").string()},
                                               {"FW_TEST_PORT", std::to_string(server.port())}};
  // ASSERT: without a successful first run, the second has nothing to find.
  ASSERT_EQ(run_self("GtkWebsiteData.DISABLED_FirstRunStores", env), 0);
  // The cookie store lies under a folder named test.example.gtk inside the data home.
  EXPECT_TRUE(std::filesystem::exists(home / "data" / "test.example.gtk" / "cookies.sqlite"));
  EXPECT_EQ(run_self("GtkWebsiteData.DISABLED_SecondRunFinds", env), 0);
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace fw_gtk_test
