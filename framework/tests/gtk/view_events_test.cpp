// A view's load and process events on the real engine: failures by kind with the hook's own
// error page, cancelled loads and downloads that are no failures, refused certificates, and a
// web process that was killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gtk_fixture.hpp"
#include "http_server.hpp"
#include "web_processes.hpp"

namespace fw_gtk_test {
namespace {

// The view's events as text: "committed URL", "finished URL", "failed KIND URL", "ended".
struct Recorded {
  // Events in arrival order; tests clear the list before each step, so a comparison covers only
  // that step's events.
  std::vector<std::string> events;
  // Overwritten by each failure, so it holds the flags of the most recent failure only.
  unsigned certificate_problems = 0;
  // When false, the hook leaves the event's error_page untouched, so the engine decides what is
  // shown.
  bool give_error_page = true;
  std::function<void()> on_failure;  // run inside the failure's own signal

  // The lambda captures this, so the Recorded must outlive every event the view can still send;
  // each test declares it before its GtkApp for that reason.
  void hook(fw::ViewBuilder& builder) {
    fw::set_view_event_hook(builder, [this](const fw::View&, fw::ViewEvent& event) {
      if (const auto* e = std::get_if<fw::LoadCommitted>(&event))
        events.push_back("committed " + e->url);
      if (const auto* e = std::get_if<fw::LoadFinished>(&event))
        events.push_back("finished " + e->url);
      if (const auto* e = std::get_if<fw::ProcessEnded>(&event)) {
        // Any reason other than Crashed becomes "ended other", so the tests can tell a crash from
        // every other end, but not those others from each other.
        events.push_back(e->reason == fw::ProcessEnd::Crashed ? "ended crashed" : "ended other");
      }
      if (auto* e = std::get_if<fw::LoadFailed>(&event)) {
        // The names are picked by the error's enum value, so their order must follow the order of
        // the enumerators.
        const char* kinds[] = {"network", "tls", "other"};
        events.push_back(std::string("failed ") + kinds[static_cast<int>(e->error)] + " " + e->url);
        certificate_problems = e->certificate_problems;
        // The event is taken by non-const reference so the page can be handed back; its title
        // "offline" is what the tests poll for through document.title.
        if (give_error_page) e->error_page = "<!doctype html><title>offline</title><p>down";
        // std::exchange empties on_failure before the call, so the callback runs at most once,
        // even if what it does causes a second failure inside it.
        if (on_failure) std::exchange(on_failure, nullptr)();
      }
    });
  }
  [[nodiscard]] bool has(const std::string& text) const {
    return std::find(events.begin(), events.end(), text) != events.end();
  }
};

// The port is read while the server exists and returned after it is destroyed; tests treat it as a
// port nothing answers, and one test later starts a server on it.
std::uint16_t refused_port() {
  const HttpServer gone;
  return gone.port();
}

// The script's result arrives as quoted text, so a title of offline reads back as "\"offline\"".
std::string title(const fw::AppRef& ref) {
  return run_js(ref, "page", "return document.title").text;
}

TEST(GtkViewEvents, NetworkFailuresShowTheHooksPageAtTheFailedAddressUntilARealPageLoads) {
  const auto port = refused_port();
  const auto refused = "http://127.0.0.1:" + std::to_string(port) + "/app";
  const std::string unresolvable = "http://no-such-host.invalid/app";
  Recorded recorded;
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    auto builder = blank_view("page");
    recorded.hook(builder);
    make_window(ref, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
    // The blank start page must finish first, or its events could land in the list after it is
    // cleared below.
    ASSERT_TRUE(wait_until([&] { return recorded.has("finished about:blank"); }));
    const auto view = *fw::find_view(ref, "page");

    // A refused connection and a name that cannot resolve must both be reported as network
    // failures.
    for (const auto& url : {refused, unresolvable}) {
      recorded.events.clear();
      ASSERT_TRUE(fw::navigate_view(view, *fw::parse_url(url)).ok());
      ASSERT_TRUE(wait_until([&] { return title(ref) == "\"offline\""; })) << url;
      // The view keeps the failed address; the page itself is of no site, so no site's scripts
      // act on it.
      EXPECT_STREQ(webkit_web_view_get_uri(web_view(ref, "page")), url.c_str());
      EXPECT_EQ(run_js(ref, "page", "return location.href").text, "\"about:blank\"");
      // The error page's own load is no page of the view's.
      ASSERT_TRUE(settle(ref, "page"));
      // Exactly one event: the error page produces neither a committed nor a finished event.
      EXPECT_EQ(recorded.events, std::vector<std::string>{"failed network " + url});
    }

    // A server on the once refused port makes the same address load for real.
    HttpServer server(port);
    server.page("/app", "<!doctype html><title>app</title>");
    recorded.events.clear();
    ASSERT_TRUE(fw::navigate_view(view, *fw::parse_url(refused)).ok());
    ASSERT_TRUE(wait_until([&] { return recorded.has("finished " + refused); }));
    EXPECT_EQ(title(ref), "\"app\"");
    EXPECT_EQ(recorded.events,
              (std::vector<std::string>{"committed " + refused, "finished " + refused}));
  });
}

TEST(GtkViewEvents, ALoadAskedForRightAfterAFailureIsNotReplacedByTheErrorPage) {
  HttpServer server;
  server.page("/app", "<!doctype html><title>app</title>");
  const auto refused = "http://127.0.0.1:" + std::to_string(refused_port()) + "/";
  // With false the hook supplies no page, so a new load must also win over the engine's own error
  // handling.
  for (const bool own_error_page : {true, false}) {
    Recorded recorded;
    GtkApp app;
    app.run([&](const fw::AppRef& ref) {
      auto builder = blank_view("page");
      recorded.give_error_page = own_error_page;
      recorded.hook(builder);
      make_window(ref, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
      const auto view = *fw::find_view(ref, "page");
      // Asked for as soon as the failure is known, before the engine shows any error page.
      recorded.on_failure = [&] {
        (void)fw::navigate_view(view, *fw::parse_url(server.url("/app")));
      };
      ASSERT_TRUE(fw::navigate_view(view, *fw::parse_url(refused)).ok());
      // Seeing the app page once is not enough: after settling, its title is checked again, so an
      // error page arriving late would fail the test.
      ASSERT_TRUE(wait_until([&] { return title(ref) == "\"app\""; })) << own_error_page;
      ASSERT_TRUE(settle(ref, "page"));
      EXPECT_EQ(title(ref), "\"app\"") << own_error_page;
    });
  }
}

TEST(GtkViewEvents, CancelledLoadsAndDownloadsAreNoFailures) {
  HttpServer server;
  server.route("/slow", {200, "text/html", "<title>slow</title>", {}, 1000});  // never answered
  server.page("/done", "<!doctype html><title>done</title>");
  server.route("/file.pdf",
               {200, "application/pdf", "%PDF-1.4", {{"Content-Disposition", "attachment"}}});
  // The process id in the folder name keeps concurrent runs of the test binary apart.
  const auto downloads =
      std::filesystem::temp_directory_path() / ("fw-view-events-" + std::to_string(::getpid()));
  std::filesystem::create_directories(downloads);
  Recorded recorded;
  bool downloaded = false;
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    auto builder = blank_view("page");
    recorded.hook(builder);
    // Every event is accepted; a request gets a fixed destination, and any other event counts as
    // the download ending.
    fw::set_download_hook(builder, [&](const fw::View&, fw::DownloadEvent& event) {
      if (auto* requested = std::get_if<fw::DownloadRequested>(&event)) {
        requested->destination = downloads / "file.pdf";
      } else {
        downloaded = true;
      }
      return true;
    });
    make_window(ref, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
    const auto view = *fw::find_view(ref, "page");
    ASSERT_TRUE(fw::navigate_view(view, *fw::parse_url(server.url("/slow"))).ok());
    // Waiting until the server has seen /slow means the next navigation cancels a load already in
    // flight, not one that never began.
    ASSERT_TRUE(wait_until([&] {
      const auto seen = server.requests();
      return std::find(seen.begin(), seen.end(), "/slow") != seen.end();
    }));
    ASSERT_TRUE(fw::navigate_view(view, *fw::parse_url(server.url("/done"))).ok());
    ASSERT_TRUE(wait_until([&] { return recorded.has("finished " + server.url("/done")); }));
    // The attachment header turns this response into a download instead of a page.
    ASSERT_TRUE(fw::navigate_view(view, *fw::parse_url(server.url("/file.pdf"))).ok());
    ASSERT_TRUE(wait_until([&] { return downloaded; }));
    ASSERT_TRUE(settle(ref, "page"));
    // Checked over everything recorded since the start, which includes the cancelled load and the
    // download.
    for (const auto& e : recorded.events) EXPECT_FALSE(e.starts_with("failed")) << e;
    EXPECT_EQ(title(ref), "\"done\"");
  });
  // Still reached when an assertion inside the run fails, since ASSERT_* returns only from the
  // lambda.
  std::filesystem::remove_all(downloads);
}

// openssl s_server with a certificate of its own, which no one trusts.
class UntrustedTlsServer {
 public:
  // Writes a self-signed key and certificate into a folder for this process, then forks openssl
  // s_server on a refused port; if making the certificate or forking fails, m_pid stays at or
  // below zero and running() is false.
  UntrustedTlsServer()
      : m_dir(std::filesystem::temp_directory_path() / ("fw-tls-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_dir);
    const auto make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout '" +
        (m_dir / "key.pem").string() + "' -out '" + (m_dir / "cert.pem").string() +
        "' >/dev/null 2>&1";
    // An early return leaves port at 0 and m_pid at -1.
    if (std::system(make.c_str()) != 0) return;
    port = refused_port();
    m_pid = ::fork();
    // The child builds its own argument strings and replaces itself with openssl; _exit runs only
    // if exec fails, and it skips destructors, so the child never removes the shared folder.
    if (m_pid == 0) {
      const auto key = (m_dir / "key.pem").string();
      const auto cert = (m_dir / "cert.pem").string();
      const auto accept = std::to_string(port);
      ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(),
               "-key", key.c_str(), "-cert", cert.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  // SIGTERM, then waitpid reaps the child; the folder is removed even when no server ever started.
  ~UntrustedTlsServer() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
    std::filesystem::remove_all(m_dir);
  }
  // A copy would signal and wait on the same pid twice and remove the folder twice.
  UntrustedTlsServer(const UntrustedTlsServer&) = delete;
  UntrustedTlsServer& operator=(const UntrustedTlsServer&) = delete;
  // True once a child was forked, even if exec then failed; whether s_server is listening is found
  // by the test's retries.
  [[nodiscard]] bool running() const { return m_pid > 0; }

  std::uint16_t port = 0;

 private:
  std::filesystem::path m_dir;
  pid_t m_pid = -1;
};

TEST(GtkViewEvents, AnUntrustedCertificateIsRefusedWithItsReasons) {
  const UntrustedTlsServer server;
  if (!server.running()) GTEST_SKIP() << "openssl is missing";
  const auto url = "https://127.0.0.1:" + std::to_string(server.port) + "/";
  Recorded recorded;
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    auto builder = blank_view("page");
    recorded.hook(builder);
    make_window(ref, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
    const auto view = *fw::find_view(ref, "page");
    // s_server may still be starting: a refused connection is tried again.
    ASSERT_TRUE(wait_until([&] {
      // Once the certificate failure has been seen, stop without starting another load.
      if (recorded.has("failed tls " + url)) return true;
      recorded.events.clear();
      (void)fw::navigate_view(view, *fw::parse_url(url));
      // The inner wait ends at the first event of any kind; only a TLS failure ends the outer
      // wait.
      return wait_until([&] { return !recorded.events.empty(); }, 2000) &&
             recorded.has("failed tls " + url);
    }));
    // The refusal must carry the unknown-issuer flag among its certificate problems.
    EXPECT_NE(recorded.certificate_problems & fw::kUnknownIssuer, 0U);
    ASSERT_TRUE(wait_until([&] { return title(ref) == "\"offline\""; }));
    EXPECT_FALSE(recorded.has("finished " + url));
  });
}

TEST(GtkViewEvents, AViewWhoseProcessWasKilledSaysSoAndComesBackOnReload) {
  HttpServer server;
  server.page("/app", "<!doctype html><title>app</title>");
  Recorded recorded;
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    auto builder = blank_view("page");
    recorded.hook(builder);
    make_window(ref, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", server.url("/app")));
    const auto processes = web_processes();
    ASSERT_FALSE(processes.empty());
    // Every web process of this test process is killed, so whichever one serves the view is among
    // them.
    for (const auto pid : processes) ::kill(pid, SIGKILL);
    ASSERT_TRUE(wait_until([&] { return recorded.has("ended crashed"); }));
    // With no web process left, a script cannot run.
    EXPECT_FALSE(run_js(ref, "page", "return 6 * 7").ok);

    recorded.events.clear();
    ASSERT_TRUE(fw::reload_view(*fw::find_view(ref, "page")).ok());
    ASSERT_TRUE(wait_until([&] { return recorded.has("finished " + server.url("/app")); }));
    // 42 back from the script shows the reload started a working web process.
    EXPECT_EQ(run_js(ref, "page", "return 6 * 7").text, "42");
  });
}

}  // namespace
}  // namespace fw_gtk_test
