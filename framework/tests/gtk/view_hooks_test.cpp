// The hooks a view's builder sets: title, navigation, new window and downloads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

using fw::linux_desktop::testing::file_text;

// Runs `body` once the view "page", alone in a window with the hooks `setup` gives it, has
// loaded `path` from the server.
void run_page(const HttpServer& server, const std::string& path,
              const std::function<void(fw::ViewBuilder&)>& setup,
              const std::function<void(const fw::AppRef&)>& body) {
  // A new GtkApp on each call; setup runs on the builder before the window exists, so the hooks
  // are in place for the first load, and a failed load stops the run before body.
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    auto builder = blank_view("page");
    setup(builder);
    make_window(ref, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", server.url(path)));
    body(ref);
  });
}

// GTK hands back a new list of windows it does not add references to, so only the list itself is
// freed; popup-type windows are left out of the count.
int toplevel_count() {
  GList* all = gtk_window_list_toplevels();
  int count = 0;
  for (GList* w = all; w != nullptr; w = w->next) {
    count += gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL ? 1 : 0;
  }
  g_list_free(all);
  return count;
}

TEST(GtkViewHooks, TitleChangesReachTheTitleHook) {
  HttpServer server;
  server.page("/titled", "<!doctype html><title>(3) Inbox</title>");
  std::vector<std::string> titles;
  const auto hook = [&](fw::ViewBuilder& builder) {
    fw::set_title_hook(builder, [&](const fw::View& view, const std::string& title) {
      EXPECT_EQ(view.label(), "page");
      titles.push_back(title);
    });
  };
  run_page(server, "/titled", hook, [&](const fw::AppRef& ref) {
    // The last reported title is checked, since other titles may be reported before it.
    ASSERT_TRUE(wait_until([&] { return !titles.empty() && titles.back() == "(3) Inbox"; }));
    run_js(ref, "page", "document.title = 'Inbox'");
    EXPECT_TRUE(wait_until([&] { return titles.back() == "Inbox"; }));
  });
}

TEST(GtkViewHooks, NavigationHookDecidesEveryFramesNavigation) {
  HttpServer server;
  server.page("/start", "<!doctype html><title>start</title><iframe src=\"/framed\"></iframe>");
  server.page("/framed", "<!doctype html><title>framed</title>");
  server.page("/allowed", "<!doctype html><title>allowed</title>");
  server.page("/blocked", "<!doctype html><title>blocked</title>");
  std::vector<std::string> asked;
  const auto hook = [&](fw::ViewBuilder& builder) {
    fw::set_navigation_hook(builder, [&](const fw::Url& url) {
      asked.push_back(url.pathname());
      return url.pathname() != "/blocked";
    });
  };
  run_page(server, "/start", hook, [&](const fw::AppRef& ref) {
    // The iframe's load also reaches the hook, which shows that frames other than the main one are
    // asked.
    ASSERT_TRUE(wait_until([&] {
      return std::find(asked.begin(), asked.end(), "/framed") != asked.end();
    }));

    // Records load events from here on, so its check covers only the two scripted navigations.
    const LoadEvents loads(web_view(ref, "page"));
    run_js(ref, "page", "location.href = '/blocked'");
    ASSERT_TRUE(wait_until([&] { return asked.back() == "/blocked"; }));
    // The hook returned false for /blocked, so the page is still the start page.
    EXPECT_EQ(run_js(ref, "page", "return document.title").text, "\"start\"");

    // The page asks about the next navigation only after a load of /blocked would have started.
    run_js(ref, "page", "location.href = '/allowed'");
    EXPECT_TRUE(wait_for_title(ref, "page", "allowed"));
    EXPECT_EQ(asked.back(), "/allowed");
    for (const auto& load : loads.events()) EXPECT_EQ(load.uri.find("/blocked"), std::string::npos);
    for (const auto& request : server.requests()) EXPECT_NE(request, "/blocked");
  });
}

TEST(GtkViewHooks, NewWindowRequestsReachTheHookAndOpenNoWindow) {
  HttpServer server;
  server.page("/opener", "<!doctype html><a id=\"l\" target=\"_blank\" href=\"/popup\">x</a>");
  std::vector<std::string> requested;
  const auto hook = [&](fw::ViewBuilder& builder) {
    fw::set_new_window_hook(builder, [&](const fw::Url& url, const fw::WindowFeatures&) {
      requested.push_back(url.href());
      return fw::NewWindowResponse::Allow;
    });
  };
  run_page(server, "/opener", hook, [&](const fw::AppRef& ref) {
    const int windows = toplevel_count();
    // The hook answers Allow, yet window.open still returns null and no window appears.
    EXPECT_EQ(run_js(ref, "page", "return window.open('/popup?a=1') === null").text, "true");
    ASSERT_TRUE(wait_until([&] { return requested.size() == 1; }));
    EXPECT_EQ(requested[0], server.url("/popup?a=1"));
    // Neither GTK's toplevels nor the framework's window list gained an entry.
    EXPECT_EQ(toplevel_count(), windows);
    EXPECT_EQ(fw::list_windows(ref).size(), 1u);
  });
}

// name suffixes the test's name and its folder; file_name is the name expected for the saved file.
struct DownloadCase {
  std::string name;
  HttpResponse response;
  std::string file_name;
};

class GtkDownloads : public ::testing::TestWithParam<DownloadCase> {};

// The hook keeps the proposed file name and only moves it into the folder, so the destination
// shows the name the engine proposed: report.pdf from the header, or file, the last path segment
// of /file?x=1 without its query.
TEST_P(GtkDownloads, BecomeDownloadsThatTheHookPlaces) {
  const auto& c = GetParam();
  HttpServer server;
  server.page("/start", "<!doctype html><title>start</title>");
  server.route("/file", c.response);
  const auto folder = std::filesystem::temp_directory_path() /
                      ("fw-gtk-download-" + std::to_string(::getpid()) + "-" + c.name);
  std::filesystem::create_directories(folder);
  std::vector<fw::DownloadEvent> events;
  const auto hook = [&](fw::ViewBuilder& builder) {
    fw::set_download_hook(builder, [&](const fw::View&, fw::DownloadEvent& event) {
      if (auto* requested = std::get_if<fw::DownloadRequested>(&event)) {
        requested->destination = folder / requested->destination.filename();
      }
      events.push_back(event);
      return true;
    });
  };
  run_page(server, "/start", hook, [&](const fw::AppRef& ref) {
    run_js(ref, "page", "location.href = '/file?x=1'");
    // Exactly two events, in order: the request, then the end of the download.
    ASSERT_TRUE(wait_until([&] { return events.size() == 2; }));
    const auto& requested = std::get<fw::DownloadRequested>(events[0]);
    EXPECT_EQ(requested.url.href(), server.url("/file?x=1"));
    EXPECT_EQ(requested.destination, folder / c.file_name);
    const auto& finished = std::get<fw::DownloadFinished>(events[1]);
    EXPECT_TRUE(finished.success);
    ASSERT_TRUE(finished.path.has_value());
    EXPECT_EQ(*finished.path, folder / c.file_name);
    // The saved file must hold the response body byte for byte.
    EXPECT_EQ(file_text(folder / c.file_name), c.response.body);
    // The page stays where it was.
    EXPECT_EQ(run_js(ref, "page", "return document.title").text, "\"start\"");
  });
  std::filesystem::remove_all(folder);
}

// The upper-case ATTACHMENT checks that the disposition type is matched without regard to case;
// the second case has no header and a type the page cannot show.
INSTANTIATE_TEST_SUITE_P(
    Responses, GtkDownloads,
    ::testing::Values(
        DownloadCase{"attachment",
                     {200, "application/pdf", "%PDF-1.4 fake",
                      {{"Content-Disposition", "ATTACHMENT; filename=\"report.pdf\""}}},
                     "report.pdf"},
        DownloadCase{"unshowable", {200, "application/x-fw-unknown", "raw bytes", {}}, "file"}),
    [](const auto& param_info) { return param_info.param.name; });

// Run only from DownloadsLandInTheFolderUserDirsNames, in a process of its own.
TEST(GtkViewHooks, DISABLED_DownloadWithTheProposedDestination) {
  // Both variables come from the environment that DownloadsLandInTheFolderUserDirsNames passes to
  // this process.
  const std::string base = std::string("http://127.0.0.1:") + std::getenv("FW_TEST_PORT");
  const std::filesystem::path expected = std::getenv("FW_TEST_EXPECTED");
  std::vector<fw::DownloadEvent> events;
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    auto builder = blank_view("page");
    fw::set_download_hook(builder, [&](const fw::View&, fw::DownloadEvent& event) {
      events.push_back(event);
      return true;
    });
    make_window(ref, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", base + "/start"));
    run_js(ref, "page", "location.href = '/file'");
    ASSERT_TRUE(wait_until([&] { return events.size() == 2; }));
    // This hook leaves the destination alone, so it is the engine's own proposal.
    EXPECT_EQ(std::get<fw::DownloadRequested>(events[0]).destination, expected);
    EXPECT_EQ(std::get<fw::DownloadFinished>(events[1]).path, expected);
  });
}

// Unless a hook moves it, a download lands in the Downloads folder that user-dirs.dirs names.
TEST(GtkViewHooks, DownloadsLandInTheFolderUserDirsNames) {
  HttpServer server;
  server.page("/start", "<!doctype html><title>start</title>");
  server.route("/file", {200, "application/pdf", "%PDF-1.4 fake",
                         {{"Content-Disposition", "attachment; filename=\"report.pdf\""}}});
  const auto root =
      std::filesystem::temp_directory_path() / ("fw-gtk-user-dirs-" + std::to_string(::getpid()));
  // Removes whatever an earlier run with the same process id left behind.
  std::filesystem::remove_all(root);
  // An unusual folder name shows the location is read from user-dirs.dirs, not assumed.
  std::filesystem::create_directories(root / "home" / "Unduhan");
  std::filesystem::create_directories(root / "config");
  // $HOME is expanded with the HOME that the child process receives below.
  std::ofstream(root / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Unduhan\"\n";
  const auto expected = root / "home" / "Unduhan" / "report.pdf";
  const std::map<std::string, std::string> env{{"HOME", (root / "home").string()},
                                               {"XDG_CONFIG_HOME", (root / "config").string()},
                                               {"FW_TEST_PORT", std::to_string(server.port())},
                                               {"FW_TEST_EXPECTED", expected.string()}};
  // Runs in a child process, so the redirected HOME and XDG_CONFIG_HOME are in place before it
  // starts; exit status 0 means its assertions passed.
  EXPECT_EQ(run_self("GtkViewHooks.DISABLED_DownloadWithTheProposedDestination", env), 0);
  // The parent checks the file itself after the child has ended.
  EXPECT_EQ(file_text(expected), "%PDF-1.4 fake");
  std::filesystem::remove_all(root);
}

TEST(GtkViewHooks, ViewWithoutDownloadHookDownloadsNothing) {
  HttpServer server;
  server.page("/start", "<!doctype html><title>start</title>");
  server.route("/file", {200, "application/pdf", "%PDF",
                         {{"Content-Disposition", "attachment; filename=\"x.pdf\""}}});
  // An empty setup: this view has no download hook at all.
  run_page(
      server, "/start", [](fw::ViewBuilder&) {},
      [&](const fw::AppRef& ref) {
        const LoadEvents loads(web_view(ref, "page"));
        run_js(ref, "page", "location.href = '/file'");
        // The navigation ends whatever became of the response.
        ASSERT_TRUE(wait_until([&] { return loads.saw(WEBKIT_LOAD_FINISHED); }));
        const auto r = server.requests();
        EXPECT_NE(std::find(r.begin(), r.end(), "/file"), r.end());
        // Nothing was committed, so the response never replaced the page.
        EXPECT_FALSE(loads.saw(WEBKIT_LOAD_COMMITTED));
        EXPECT_EQ(run_js(ref, "page", "return document.title").text, "\"start\"");
      });
}

}  // namespace
}  // namespace fw_gtk_test
