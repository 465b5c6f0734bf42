// The views come back by themselves: the site view retries a failed load on its own page, every
// view reloads after its process ended, and the strip is drawn from the app's state.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/recovery_schedule.hpp"
#include "app_fixture.hpp"
#include "bridge/offline_page.hpp"
#include "bridge/open_link.hpp"
#include "config/settings.hpp"

namespace quorvane {
namespace {

using std::chrono::milliseconds;
using testing::AppTest;
using testing::service_url;
using testing::web_link;

// The wait starts at 2 s and doubles per failure up to 60 s: failure 5 waits 2 * 2^4 = 32 s, and
// failure 6 would be 64 s but is capped. The largest unsigned count must still give 60 s.
TEST(RetryDelay, DoublesFromTwoSecondsToAMinute) {
  const std::vector<std::pair<unsigned, milliseconds>> cases = {
      {1, milliseconds(2000)},  {2, milliseconds(4000)},     {3, milliseconds(8000)},
      {4, milliseconds(16000)}, {5, milliseconds(32000)},    {6, milliseconds(60000)},
      {7, milliseconds(60000)}, {1000, milliseconds(60000)}, {4294967295U, milliseconds(60000)}};
  for (const auto& [failures, delay] : cases) EXPECT_EQ(retry_delay(failures), delay) << failures;
}

TEST(CrashLoop, ThreeEndsWithinAMinuteRestAMinuteBeforeTheNextReload) {
  struct Case {
    const char* what;
    std::vector<int> ends_at_seconds;
    std::vector<int> expected_waits_seconds;
  };
  // The third end within a minute of the first waits 60 s, and after that rest the count starts
  // over, so ends at 63, 64 and 65 repeat the pattern. Ends at 0, 30 and 60 span a full 60 s and
  // are not three within the minute; 0, 30 and 59 are.
  const std::vector<Case> cases = {
      {"one end", {0}, {0}},
      {"three quick ends", {0, 1, 2}, {0, 0, 60}},
      {"after the rest, a new count", {0, 1, 2, 63, 64, 65}, {0, 0, 60, 0, 0, 60}},
      {"spread over more than a minute", {0, 30, 60, 90, 120}, {0, 0, 0, 0, 0}},
      {"the third just inside the minute", {0, 30, 59}, {0, 0, 60}},
      {"the first just out of the minute", {0, 30, 60}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    // A fresh CrashLoop per row, so counts do not carry over between rows.
    CrashLoop loop;
    std::vector<int> waits;
    const auto start = RecoveryClock::time_point{} + std::chrono::hours(1);
    for (const int s : c.ends_at_seconds) {
      const auto wait = loop.reload_delay(start + std::chrono::seconds(s));
      waits.push_back(
          static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
    }
    EXPECT_EQ(waits, c.expected_waits_seconds) << c.what;
  }
}

TEST(OfflinePage, TlsReasonsInTheAppsWords) {
  // Builds a failure at a fixed address with the given error and certificate problem bits.
  const auto reason = [](fw::LoadError error, unsigned problems) {
    return tls_failure_reason(fw::LoadFailed{"https://x/", error, "", problems, {}});
  };
  // A non-TLS failure gives no reason. A TLS failure without problem bits gives a general
  // sentence, and each set bit adds its own clause to one sentence.
  EXPECT_EQ(reason(fw::LoadError::Network, 0), "");
  EXPECT_EQ(reason(fw::LoadError::Tls, 0), "Sambungan selamat ke perkhidmatan gagal.");
  EXPECT_EQ(reason(fw::LoadError::Tls, fw::kUnknownIssuer | fw::kWrongHost),
            "Sijil keselamatan perkhidmatan ditolak: penerbitnya tidak dikenali, ia bukan untuk "
            "alamat ini.");
  EXPECT_EQ(reason(fw::LoadError::Tls, fw::kExpired),
            "Sijil keselamatan perkhidmatan ditolak: ia telah tamat tempoh.");
}

class Recovery : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  }
  // This address is loaded when the site view has no page of its own, and it is retried after its
  // failures.
  const std::string start_page = service_url("/app?app=mac&appv=1.0.1");

  fw::LoadFailed failed(const std::string& url, fw::LoadError error = fw::LoadError::Network,
                        unsigned problems = 0) {
    // The engine's message is fixed text; tests check the app's own reasons in its page instead.
    return fw::LoadFailed{url, error, "engine text", problems, {}};
  }
  void event(const std::string& view, fw::ViewEvent e) {
    // The ASSERT fails if the platform does not know the view. flush then runs what the event
    // queued, such as arming a retry timer.
    ASSERT_TRUE(platform().view_event(view, std::move(e)));
    platform().flush();
  }
  void advance(milliseconds by) {
    platform().advance_clock(by);
    platform().flush();
  }
  std::vector<std::string> loads(const std::string& label) { return view(label).loads; }
};

TEST_F(Recovery, ANetworkFailureShowsTheAppsPageAndRetriesAfterDoublingWaits) {
  event(kSiteView, failed(start_page));
  const auto page = view(kSiteView).error_page.value_or("");
  // The page is in Malay and carries the mark inline as base64 instead of a file reference, so it
  // shows with no network. A plain network failure adds no certificate clause.
  EXPECT_NE(page.find("<html lang=\"ms\">"), std::string::npos);
  EXPECT_NE(page.find("Perkhidmatan tidak dapat dihubungi"), std::string::npos);
  EXPECT_NE(page.find("src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
  EXPECT_EQ(page.find("src=\"qva.png\""), std::string::npos)
      << "the page needs nothing from the network";
  EXPECT_EQ(page.find("Sijil"), std::string::npos);

  // Each failed retry waits twice as long as the one before, up to a minute.
  const std::vector<milliseconds> waits = {
      milliseconds(2000),  milliseconds(4000),  milliseconds(8000), milliseconds(16000),
      milliseconds(32000), milliseconds(60000), milliseconds(60000)};
  std::vector<std::string> expected_loads;
  // In each round a single timer is armed with the expected wait, and nothing loads 1 ms before it
  // ends. The start page loads when it ends, and a new failure arms the next, longer wait.
  for (const auto wait : waits) {
    EXPECT_EQ(platform().timers(), std::vector<milliseconds>{wait});
    advance(wait - milliseconds(1));
    EXPECT_EQ(loads(kSiteView), expected_loads) << "too early at " << wait.count();
    advance(milliseconds(1));
    expected_loads.push_back(start_page);
    EXPECT_EQ(loads(kSiteView), expected_loads);
    event(kSiteView, failed(start_page));
  }

  // A load that succeeds ends the retries.
  event(kSiteView, fw::LoadCommitted{start_page});
  event(kSiteView, fw::LoadFinished{start_page});
  EXPECT_TRUE(platform().timers().empty());
  advance(milliseconds(600000));
  EXPECT_EQ(loads(kSiteView), expected_loads);
}

TEST_F(Recovery, TheNetworkComingBackRetriesAtOnceAndStartsTheWaitsAgain) {
  struct Step {
    const char* what;
    bool failed_before;
    bool available;
    bool loads_now;
    std::vector<milliseconds> waiting_after;  // the retry still armed after the change
  };
  // Five failures leave the fifth wait, 2 * 2^4 = 32 s, armed. A returning network reloads at once
  // and drops that timer, and the next failure waits 2 s again. A lost network changes nothing,
  // and a site that has loaded ignores network changes.
  const std::vector<Step> steps = {
      {"waiting, network back", true, true, true, {}},
      {"waiting, network gone", true, false, false, {milliseconds(32000)}},
      {"loaded, network changed", false, true, false, {}},
  };
  for (const auto& step : steps) {
    const auto before = loads(kSiteView).size();
    if (step.failed_before) {
      for (int i = 0; i < 5; ++i) event(kSiteView, failed(start_page));  // now waiting 32 s
    } else {
      event(kSiteView, fw::LoadFinished{start_page});
    }
    platform().network_changed(step.available);
    platform().flush();
    EXPECT_EQ(loads(kSiteView).size(), before + (step.loads_now ? 1 : 0)) << step.what;
    EXPECT_EQ(platform().timers(), step.waiting_after) << step.what;
    if (!step.waiting_after.empty()) {
      advance(step.waiting_after.front());
      EXPECT_EQ(loads(kSiteView).size(), before + 1) << step.what << ": the retry still runs";
    }
    if (step.loads_now) {
      EXPECT_EQ(loads(kSiteView).back(), start_page);
      event(kSiteView, failed(start_page));
      EXPECT_EQ(platform().timers(), std::vector<milliseconds>{milliseconds(2000)}) << step.what;
    }
    // Each step ends with a finished load, so the next step starts with no failures counted.
    event(kSiteView, fw::LoadFinished{start_page});
  }
}

TEST_F(Recovery, EveryFailedLoadAndEveryServerErrorOfTheServiceIsRetriedOnTheAppsPage) {
  const auto host = std::string(kServiceHost);
  // The status is the loaded page's HTTP status; 0 is used for a page without one.
  const auto committed = [](const std::string& url, int status) {
    return fw::LoadCommitted{url, status, std::nullopt};
  };
  const auto links_page = service_url("/links");
  struct Case {
    const char* what;
    fw::ViewEvent event;
    bool retried;
    std::string reason;   // in the app's page; empty for none
    std::string address;  // what the page's button and the retry load
  };
  // Retried: every load failure, and statuses 500 to 599 from the service host itself; a failure
  // without an address retries the start page. Not retried: other statuses, status 0, and server
  // errors from any other host, a subdomain of the service included.
  const std::vector<Case> cases = {
      {"network", failed(start_page), true, "", start_page},
      {"refused certificate", failed(start_page, fw::LoadError::Tls, fw::kUnknownIssuer), true,
       "Sijil keselamatan perkhidmatan ditolak: penerbitnya tidak dikenali.", start_page},
      {"other failure (a broken pipe)", failed(links_page, fw::LoadError::Other), true, "",
       links_page},
      {"a failure without its address", failed("", fw::LoadError::Other), true, "", start_page},
      {"503 of the start page", committed(start_page, 503), true,
       "Perkhidmatan menjawab dengan ralat pelayan 503.", start_page},
      {"500 of another page of the service", committed(links_page, 500), true,
       "Perkhidmatan menjawab dengan ralat pelayan 500.", links_page},
      {"599", committed(start_page, 599), true, "Perkhidmatan menjawab dengan ralat pelayan 599.",
       start_page},
      {"200", committed(start_page, 200), false, "", ""},
      {"404", committed(start_page, 404), false, "", ""},
      {"499", committed(start_page, 499), false, "", ""},
      {"600", committed(start_page, 600), false, "", ""},
      {"no status (a built-in page)", committed("about:blank", 0), false, "", ""},
      {"502 of another host", committed("https://example.org/app", 502), false, "", ""},
      {"502 of a subdomain", committed("https://www." + host + "/app", 502), false, "", ""},
  };
  // Escapes "&" the way the page writes the address into an attribute, since the start page's
  // query contains "&".
  const auto in_html = [](std::string text) {
    for (auto at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
      text.replace(at, 1, "&amp;");
    }
    return text;
  };
  for (const auto& c : cases) {
    const auto loads_before = loads(kSiteView).size();
    event(kSiteView, c.event);
    const auto page = view(kSiteView).error_page;
    if (!c.retried) {
      EXPECT_EQ(page, std::nullopt) << c.what;
      EXPECT_TRUE(platform().timers().empty()) << c.what;
      continue;
    }
    ASSERT_TRUE(page.has_value()) << c.what;
    EXPECT_NE(page->find("Perkhidmatan tidak dapat dihubungi"), std::string::npos) << c.what;
    // The reason sits in the page's "why" paragraph, which is empty when there is none.
    EXPECT_NE(page->find("<p class=\"why\">" + c.reason + "</p>"), std::string::npos) << c.what;
    EXPECT_NE(page->find("data-address=\"" + in_html(c.address) + "\">Cuba sekarang</button>"),
              std::string::npos)
        << c.what;
    EXPECT_EQ(platform().timers(), std::vector<milliseconds>{milliseconds(2000)}) << c.what;
    advance(milliseconds(2000));
    ASSERT_EQ(loads(kSiteView).size(), loads_before + 1) << c.what;
    EXPECT_EQ(loads(kSiteView).back(), c.address) << c.what;
    // A finished load clears the retry count, so every row is checked against the 2 s first wait.
    event(kSiteView, fw::LoadFinished{start_page});
  }
}

TEST_F(Recovery, AServerErrorIsLoadedAgainUntilTheServiceAnswers) {
  const auto page = service_url("/notifications");
  // Each 503 reloads the same page after the wait for that failure count: 2 s, then 4 s, then 8 s.
  for (int answer = 0; answer < 3; ++answer) {
    event(kSiteView, fw::LoadCommitted{page, 503, std::nullopt});
    advance(retry_delay(static_cast<unsigned>(answer) + 1));
    EXPECT_EQ(loads(kSiteView).size(), static_cast<std::size_t>(answer) + 1);
    EXPECT_EQ(loads(kSiteView).back(), page);
  }
  event(kSiteView, fw::LoadCommitted{page, 200, std::nullopt});
  // A 200 commit removes the error page at once, and the finish then leaves no timer.
  EXPECT_EQ(view(kSiteView).error_page, std::nullopt);
  event(kSiteView, fw::LoadFinished{page});
  EXPECT_TRUE(platform().timers().empty());
}

TEST_F(Recovery, AViewWhoseProcessKeptSilentForThirtySecondsIsEndedAndLoadedAgain) {
  store_links({web_link(42)});
  open_link_by_id(app(), "42");
  platform().flush();
  // The site view is given its own page, so the reload after its process ends goes there rather
  // than to the start page.
  event(kSiteView, fw::LoadCommitted{service_url("/links"), 200, std::nullopt});
  const std::vector<std::pair<std::string, std::string>> views = {
      {kSiteView, service_url("/links")}, {"bm-42", web_link(42).url}};
  for (const auto& [label, address] : views) {
    const auto loads_before = loads(label).size();
    // Silent for a while, then answering again: nothing happens.
    event(label, fw::ProcessResponsive{false});
    // Answering again at 29.999 s means nothing is ended, even a minute later.
    advance(milliseconds(29999));
    event(label, fw::ProcessResponsive{true});
    advance(milliseconds(60000));
    EXPECT_EQ(view(label).ended_processes, 0) << label;

    event(label, fw::ProcessResponsive{false});
    // A silent process arms one timer of kUnresponsiveLimit, and 1 ms before it runs nothing has
    // been ended.
    EXPECT_EQ(platform().timers(), std::vector<milliseconds>{kUnresponsiveLimit}) << label;
    advance(kUnresponsiveLimit - milliseconds(1));
    EXPECT_EQ(view(label).ended_processes, 0) << label;
    advance(milliseconds(1));
    EXPECT_EQ(view(label).ended_processes, 1) << label;
    advance(milliseconds(0));  // the end reloads it, as any end of its process
    EXPECT_EQ(loads(label).size(), loads_before + 1) << label;
    EXPECT_EQ(loads(label).back(), address) << label;
    EXPECT_TRUE(platform().timers().empty()) << label;
  }
  // A link view gets no retries of a failed load.
  event("bm-42", failed(web_link(42).url));
  EXPECT_TRUE(platform().timers().empty());
}

TEST_F(Recovery, TheUsersOwnNavigationCancelsTheWaitingRetry) {
  event(kSiteView, failed(start_page));
  // The tray's "notes" item loads the notifications page in the site view, and that navigation
  // drops the retry armed for the start page.
  platform().menu_click("main", "notes");
  ASSERT_TRUE(flush_until([&] { return !loads(kSiteView).empty(); }));
  ASSERT_EQ(loads(kSiteView), std::vector<std::string>{service_url("/notifications")});
  advance(milliseconds(120000));
  EXPECT_EQ(loads(kSiteView), std::vector<std::string>{service_url("/notifications")});
  // Its own failure is retried from the shortest wait.
  event(kSiteView, failed(service_url("/notifications")));
  EXPECT_EQ(platform().timers(), std::vector<milliseconds>{milliseconds(2000)});
  advance(milliseconds(2000));
  // The new page's failure starts at 2 s, not 4 s, because the count began again with the user's
  // navigation.
  EXPECT_EQ(loads(kSiteView), std::vector<std::string>(2, service_url("/notifications")));
  EXPECT_TRUE(platform().timers().empty());
}

TEST_F(Recovery, EachViewReloadsAfterItsProcessEndedAndACrashLoopRests) {
  store_links({web_link(42)});
  open_link_by_id(app(), "42");
  platform().flush();
  event(kSiteView, fw::LoadCommitted{service_url("/links")});

  // Each reload here ends at once: the first two ends reload at once, the third rests a minute.
  for (const auto* label : {kSiteView, kRailView, "bm-42"}) {
    for (int end = 1; end <= 3; ++end) {
      event(label, fw::ProcessEnded{fw::ProcessEnd::Crashed});
      // Zero-wait reloads run on advance(0). The third end is left with its 60 s timer, so all
      // three views end up waiting together.
      if (end < 3) advance(milliseconds(0));
    }
  }
  // There is one minute-long timer per view, so each view keeps its own crash count.
  EXPECT_EQ(platform().timers(), std::vector<milliseconds>(3, milliseconds(60000)));
  EXPECT_EQ(loads(kSiteView), std::vector<std::string>(2, service_url("/links")));
  // The strip's reloads are counted in reloads, not in loads of an address.
  EXPECT_EQ(view(kRailView).reloads, 2);
  EXPECT_EQ(loads("bm-42"), std::vector<std::string>(2, web_link(42).url));
  advance(milliseconds(59999));
  EXPECT_EQ(loads(kSiteView).size(), 2U);
  advance(milliseconds(1));
  EXPECT_EQ(loads(kSiteView).size(), 3U);
  EXPECT_EQ(view(kRailView).reloads, 3);
  EXPECT_EQ(loads("bm-42").size(), 3U);
  EXPECT_TRUE(platform().timers().empty());
}

TEST_F(Recovery, ACrashedLinkViewWhoseLinkIsGoneReloadsWhereItWasOpened) {
  store_links({web_link(42)});
  open_link_by_id(app(), "42");
  platform().flush();
  ASSERT_TRUE(platform().navigate("bm-42", "https://example.org/42/inbox"));
  // The new list no longer has link 42, so the reload goes to the address the view was opened
  // with, not where it had navigated.
  store_links({web_link(7)});
  auto expected = loads("bm-42");
  event("bm-42", fw::ProcessEnded{fw::ProcessEnd::Crashed});
  advance(milliseconds(0));
  expected.push_back(web_link(42).url);
  EXPECT_EQ(loads("bm-42"), expected);
}

TEST_F(Recovery, ASiteViewWithoutAPageReloadsTheStartPage) {
  // No load has committed in the site view, so its reload goes to the start page; a memory-limit
  // end is handled like a crash.
  event(kSiteView, fw::ProcessEnded{fw::ProcessEnd::MemoryLimit});
  advance(milliseconds(0));
  EXPECT_EQ(loads(kSiteView), std::vector<std::string>{start_page});
}

TEST_F(Recovery, ASiteWhoseProcessEndedDropsTheRetryThatWasWaiting) {
  event(kSiteView, failed(start_page));
  event(kSiteView, failed(start_page));  // the second failure waits 4 s
  ASSERT_EQ(platform().timers(), std::vector<milliseconds>{milliseconds(4000)});
  // The process end replaces the waiting 4 s retry with a single zero-wait reload.
  event(kSiteView, fw::ProcessEnded{fw::ProcessEnd::Crashed});
  EXPECT_EQ(platform().timers(), std::vector<milliseconds>{milliseconds(0)}) << "the reload only";
  advance(milliseconds(0));
  EXPECT_EQ(loads(kSiteView), std::vector<std::string>{start_page});
  advance(milliseconds(120000));
  EXPECT_EQ(loads(kSiteView), std::vector<std::string>{start_page}) << "no second load races it";
  // The reloaded page's own failure waits the shortest time again.
  event(kSiteView, failed(start_page));
  EXPECT_EQ(platform().timers(), std::vector<milliseconds>{milliseconds(2000)});
}

TEST_F(Recovery, ACrashedLinkViewReloadsTheLinksCurrentAddress) {
  store_links({web_link(42)});
  open_link_by_id(app(), "42");
  platform().flush();
  auto moved = web_link(42);
  moved.url = "https://example.org/moved";
  store_links({moved});
  // The reload reads the link list again, so it goes to the moved address.
  event("bm-42", fw::ProcessEnded{fw::ProcessEnd::Crashed});
  advance(milliseconds(0));
  EXPECT_EQ(loads("bm-42"), std::vector<std::string>{moved.url});
}

TEST_F(Recovery, ANewLinkViewStartsWithoutTheCrashesOfAnOlderOne) {
  // The objects are built without "shared", so set_links reads each link as not shared.
  const auto set_links = [this](const std::vector<Link>& links) {
    auto list = fw::Json::array();
    for (const auto& link : links) {
      list.push_back({{"id", link.id},
                      {"name", link.name},
                      {"url", link.url},
                      {"color", link.color},
                      {"letter", link.letter},
                      {"open_in", link.open_in}});
    }
    ASSERT_TRUE(call_from_site("set_links", {{"links", list}}).ok());
  };
  set_links({web_link(42)});
  open_link_by_id(app(), "42");
  platform().flush();
  for (int end = 1; end <= 2; ++end) {
    event("bm-42", fw::ProcessEnded{fw::ProcessEnd::Crashed});
    advance(milliseconds(0));
  }
  ASSERT_EQ(loads("bm-42").size(), 2U);

  set_links({});  // closes the view
  ASSERT_FALSE(platform().view("bm-42"));
  set_links({web_link(42)});
  open_link_by_id(app(), "42");
  platform().flush();
  // The view made again has no loads yet, and its crash count starts over as well.
  ASSERT_TRUE(loads("bm-42").empty());
  // A third end within the minute, but the first of this view: it reloads at once.
  event("bm-42", fw::ProcessEnded{fw::ProcessEnd::Crashed});
  // A zero wait, where a third end within a minute of one view would rest 60 s.
  EXPECT_EQ(platform().timers(), std::vector<milliseconds>{milliseconds(0)});
  advance(milliseconds(0));
  EXPECT_EQ(loads("bm-42"), std::vector<std::string>{web_link(42).url});
}

TEST_F(Recovery, TheStripIsDrawnFromTheAppsStateWheneverItLoads) {
  auto answer =
      call_from_site("set_links", {{"links", fw::Json::array({{{"id", 42},
                                                               {"name", "Kalendar"},
                                                               {"url", "https://example.org/42"},
                                                               {"color", "#0ea5e9"},
                                                               {"letter", "K"},
                                                               {"open_in", "app"}}})}});
  ASSERT_TRUE(answer.ok());
  // The unread count is later drawn on the strip as the site's badge.
  ASSERT_TRUE(call_from_site("set_unread", {{"n", 3}}).ok());
  open_link_by_id(app(), "42");
  platform().flush();
  const auto before = view(kRailView).scripts.size();

  // A finished load of the strip page replays three scripts in order: the link list as JSON with
  // "shared" filled in, the active link's id, and the site's unread badge.
  event(kRailView, fw::LoadFinished{fw::asset_url("rail.html")});
  const auto scripts = view(kRailView).scripts;
  ASSERT_EQ(scripts.size(), before + 3);
  EXPECT_EQ(
      scripts[before],
      R"(window.renderLinks && window.renderLinks([{"id":42,"name":"Kalendar","url":"https://example.org/42","color":"#0ea5e9","letter":"K","open_in":"app","shared":false}]))");
  EXPECT_EQ(scripts[before + 1], R"(window.railActive && window.railActive("42"))");
  EXPECT_EQ(scripts[before + 2], "window.setBadge && window.setBadge('quorva', 3)");
}

TEST_F(Recovery, ASecondOpenReloadsALinkViewWhoseLoadFailedOnly) {
  store_links({web_link(1), web_link(2)});
  for (const auto* id : {"1", "2"}) {
    open_link_by_id(app(), id);
    platform().flush();
  }
  // bm-1 failed and bm-2 finished, so the second open reloads only bm-1, at its link's moved
  // address.
  event("bm-1", failed(web_link(1).url));
  event("bm-2", fw::LoadFinished{web_link(2).url});
  auto moved = web_link(1);
  moved.url = "https://example.org/moved";
  store_links({moved, web_link(2)});

  for (const auto* id : {"1", "2"}) {
    open_link_by_id(app(), id);
    platform().flush();
  }
  EXPECT_EQ(loads("bm-1"), std::vector<std::string>{"https://example.org/moved"});
  EXPECT_TRUE(loads("bm-2").empty());
  // Once it loaded, it keeps its page again.
  event("bm-1", fw::LoadFinished{"https://example.org/moved"});
  open_link_by_id(app(), "1");
  platform().flush();
  // Once bm-1 has finished a load, another open leaves it as it is.
  EXPECT_EQ(loads("bm-1").size(), 1U);
}

}  // namespace
}  // namespace quorvane
