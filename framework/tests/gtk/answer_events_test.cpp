// What a view tells of its answers and its process beyond loads and failures, on the real
// engine: the HTTP status of each committed page, a page the hook shows in place of an answer,
// and a process that stops answering, which can then be ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

struct Recorded {
  std::vector<std::string> events;
  void hook(fw::ViewBuilder& builder) {
    fw::set_view_event_hook(builder, [this](const fw::View&, fw::ViewEvent& event) {
      if (auto* e = std::get_if<fw::LoadCommitted>(&event)) {
        events.push_back("committed " + e->url + " " + std::to_string(e->status));
        if (e->status >= 500) e->error_page = "<!doctype html><title>replaced</title>";
      } else if (const auto* finished = std::get_if<fw::LoadFinished>(&event)) {
        events.push_back("finished " + finished->url);
      } else if (const auto* ended = std::get_if<fw::ProcessEnded>(&event)) {
        events.push_back(ended->reason == fw::ProcessEnd::Killed ? "ended killed" : "ended other");
      } else if (const auto* answering = std::get_if<fw::ProcessResponsive>(&event)) {
        events.push_back(answering->responsive ? "responsive" : "unresponsive");
      }
    });
  }
  [[nodiscard]] bool has(const std::string& text) const {
    return std::find(events.begin(), events.end(), text) != events.end();
  }
};

// The view "page", alone in a window, its events recorded.
fw::View make_page(const fw::AppRef& ref, Recorded& recorded) {
  auto builder = blank_view("page");
  recorded.hook(builder);
  make_window(ref, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
  return *fw::find_view(ref, "page");
}

std::string title(const fw::AppRef& ref) {
  return run_js(ref, "page", "return document.title").text;
}

TEST(GtkAnswerEvents, EachCommittedPageCarriesItsStatusAndTheHookMayShowItsOwnPageInstead) {
  HttpServer server;
  server.route("/busy",
               {503, "text/html; charset=utf-8", "<!doctype html><title>busy</title>", {}});
  server.route("/gone",
               {404, "text/html; charset=utf-8", "<!doctype html><title>gone</title>", {}});
  server.page("/ok", "<!doctype html><title>ok</title>");
  Recorded recorded;
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    const auto view = make_page(ref, recorded);
    ASSERT_TRUE(wait_until([&] { return recorded.has("finished about:blank"); }));

    struct Case {
      std::string path;
      std::string title;  // shown
      std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"/ok", "ok", {"committed " + server.url("/ok") + " 200", "finished " + server.url("/ok")}},
        {"/gone",
         "gone",
         {"committed " + server.url("/gone") + " 404", "finished " + server.url("/gone")}},
        // The answer's own finish and the replacement's load are no pages of the view's.
        {"/busy", "replaced", {"committed " + server.url("/busy") + " 503"}},
        {"/ok", "ok", {"committed " + server.url("/ok") + " 200", "finished " + server.url("/ok")}},
    };
    for (const auto& c : cases) {
      recorded.events.clear();
      ASSERT_TRUE(fw::navigate_view(view, *fw::parse_url(server.url(c.path))).ok());
      ASSERT_TRUE(wait_until([&] { return title(ref) == "\"" + c.title + "\""; })) << c.path;
      wait_until([] { return false; }, 300);
      EXPECT_EQ(recorded.events, c.events) << c.path;
      EXPECT_EQ(webkit_web_view_get_uri(web_view(ref, "page")), server.url(c.path)) << c.path;
    }
  });
}

TEST(GtkAnswerEvents, APageThatStopsAnsweringIsToldWithoutInputAndItsProcessCanBeEnded) {
  HttpServer server;
  server.page("/loop",
              "<!doctype html><title>loop</title><script>"
              "addEventListener('load', () => setTimeout(() => { for (;;) {} }, 200))"
              "</script>");
  server.page("/ok", "<!doctype html><title>ok</title>");
  Recorded recorded;
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    const auto view = make_page(ref, recorded);
    ASSERT_TRUE(fw::navigate_view(view, *fw::parse_url(server.url("/loop"))).ok());
    ASSERT_TRUE(wait_until([&] { return recorded.has("finished " + server.url("/loop")); }));
    // Nobody touches the page: the view asks it by itself.
    ASSERT_TRUE(wait_until([&] { return recorded.has("unresponsive"); }, 30000));

    recorded.events.clear();
    ASSERT_TRUE(fw::end_view_process(view).ok());
    ASSERT_TRUE(wait_until([&] { return recorded.has("ended killed"); }));
    ASSERT_TRUE(fw::navigate_view(view, *fw::parse_url(server.url("/ok"))).ok());
    ASSERT_TRUE(wait_until([&] { return title(ref) == "\"ok\""; }));
    // The new process answers, and the old one's silence is forgotten.
    wait_until([] { return false; }, 2 * 3000 + 500);
    EXPECT_FALSE(recorded.has("unresponsive"));
  });
}

TEST(GtkAnswerEvents, APageWaitingOnItsAlertIsNoHang) {
  HttpServer server;
  server.page("/ask",
              "<!doctype html><title>ask</title><script>"
              "addEventListener('load', () => setTimeout(() => alert('Simpan?'), 200))"
              "</script>");
  Recorded recorded;
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    const auto view = make_page(ref, recorded);
    ASSERT_TRUE(fw::navigate_view(view, *fw::parse_url(server.url("/ask"))).ok());
    ASSERT_TRUE(wait_until([&] { return recorded.has("finished " + server.url("/ask")); }));
    // Nobody answers the alert for three times as long as a hang takes to be told.
    wait_until([] { return false; }, 3 * 2 * 3000);
    EXPECT_FALSE(recorded.has("unresponsive"));
  });
}

}  // namespace
}  // namespace fw_gtk_test
