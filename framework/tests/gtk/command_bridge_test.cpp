// The command bridge from page to native and back: admission by the calling frame's own
// document, answers from the main thread and from workers, exactly one settlement per call.
#include <gtest/gtest.h>

#include "asset_fixture.hpp"
#include "core/page_args.hpp"
#include "fw/command.hpp"
#include "fw/remote_pattern.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

// The page's own frame reports the outcome of one call to the top page.
constexpr const char* kFramePage = R"(<!doctype html><script>
invokeCommand('echo', {from: 'frame'}).then(
  (v) => parent.postMessage({outcome: 'resolved ' + JSON.stringify(v)}, '*'),
  (e) => parent.postMessage({outcome: 'rejected ' + e}, '*'));
</script>)";

// Builds a page that embeds frame_url and keeps the last outcome the frame posts in
// window.frameOutcome, which stays null until then.
std::string top_page(const std::string& frame_url) {
  return "<!doctype html><script>window.frameOutcome = null;"
         "addEventListener('message', (e) => { window.frameOutcome = e.data.outcome; });"
         "</script><iframe src=\"" + frame_url + "\"></iframe>";
}

// A grant for one view whose remote part is the parsed pattern; a pattern that does not parse is
// recorded as a test failure.
fw::acl::Grant remote_grant(const std::string& pattern, const std::string& view) {
  auto parsed = fw::acl::parse_remote_capability_url_pattern(pattern);
  EXPECT_TRUE(parsed.ok()) << pattern;
  return fw::acl::Grant{std::move(parsed).value(), {view}, {}};
}

// A grant with no remote part, which in these tests admits built-in pages and no remote one.
fw::acl::Grant local_grant(const std::string& view) {
  return fw::acl::Grant{std::nullopt, {view}, {}};
}

// Returns true when it took the call and false for any other name, which the bridge reports to the
// page as not found.
bool handle(const fw::CommandCall& call) {
  if (call.name() == "echo" || call.name() == "local_echo") {
    // echo answers with its own arguments, so the caller sees exactly what the bridge parsed.
    call.answer(fw::Answer(call.args()));
  } else if (call.name() == "fail") {
    call.answer(fw::make_error("boom"));
  } else if (call.name() == "later") {
    // Answered from a worker thread, as commands that run as tasks are.
    fw::spawn_task([call] { call.answer(fw::Answer(fw::Json{{"worker", true}})); });
  } else {
    return false;
  }
  return true;
}

struct Fixture {
  HttpServer server;
  Assets assets{{"/index.html", "<!doctype html><title>local</title>"}};

  // /top frames /frame from the other origin and /top-same-origin frames it from the same one, so
  // the two differ only in the frame's origin.
  Fixture() {
    server.page("/top", top_page(server.other_origin_url("/frame")));
    server.page("/top-same-origin", top_page(server.url("/frame")));
    server.page("/frame", kFramePage);
    // A call made while the document is still starting up.
    server.page("/early", "<!doctype html><script>window.early = invokeCommand('echo', {early: 1})"
                          ".then((v) => 'resolved ' + JSON.stringify(v));</script>");
  }

  AppOptions options() {
    // Remote grants admit any path on the server's own origin; pages from other_origin_url fall
    // outside this pattern.
    const auto allowed = "http://127.0.0.1:" + std::to_string(server.port()) + "/*";
    AppOptions o;
    o.assets = assets.table();
    o.command_handler = handle;
    // unhandled is granted but not handled, which separates an ACL refusal from a missing handler;
    // secret and Echo get no grant at all.
    for (const auto* key : {"echo", "fail", "later", "unhandled"}) {
      o.grants.allowed[key].push_back(remote_grant(allowed, "page"));
    }
    // local_echo is granted only without a remote part, so a call to it from a remote page is
    // refused.
    o.grants.allowed["local_echo"].push_back(local_grant("page"));
    return o;
  }
};

std::string outcome_of(const fw::AppRef& ref, const std::string& call) {
  // Wraps the call so that a rejection comes back as text rather than as a script error; run_js
  // returns that text as JSON.
  const auto result = run_js(ref, "page",
                             "try { return 'resolved ' + JSON.stringify(await " + call +
                                 "); } catch (e) { return 'rejected ' + e; }");
  EXPECT_TRUE(result.ok) << result.text;
  auto parsed = fw::Json::parse(result.text, nullptr, false);
  // A JSON string is unwrapped; anything else is returned as raw text, so a failed script still
  // shows in the comparison.
  return parsed.is_string() ? parsed.get<std::string>() : result.text;
}

fw::ViewBuilder page_view() {
  // Starts blank; each test navigates it to the page it needs.
  return fw::new_view_builder("page", fw::ViewContent::external(*fw::parse_url("about:blank")));
}

TEST(GtkCommandBridge, RemotePageCallsAreAdmittedOrRefusedByItsUrl) {
  Fixture fixture;
  struct Case {
    std::string call;
    std::string outcome;
  };
  // Names are matched with case, and an array is refused because the arguments must form one
  // object.
  const std::vector<Case> cases{
      {"invokeCommand('echo', {a: 1, b: 'two'})", R"(resolved {"a":1,"b":"two"})"},
      {"invokeCommand('echo')", "resolved {}"},
      {"invokeCommand('fail')", "rejected boom"},
      {"invokeCommand('later')", R"(resolved {"worker":true})"},
      {"invokeCommand('unhandled')", "rejected Command unhandled not found"},
      {"invokeCommand('secret')", "rejected Command secret not allowed by ACL"},
      {"invokeCommand('Echo')", "rejected Command Echo not allowed by ACL"},
      {"invokeCommand('local_echo')", "rejected Command local_echo not allowed by ACL"},
      {"invokeCommand('echo', [1, 2])",
       "rejected Command echo needs its arguments as one JSON object"},
  };
  GtkApp app(fixture.options());
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{page_view(), {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", fixture.server.url("/frame")));
    for (const auto& c : cases) EXPECT_EQ(outcome_of(ref, c.call), c.outcome) << c.call;

    // Many calls in flight at once each settle once, with their own answer.
    EXPECT_EQ(outcome_of(ref, "Promise.all([...Array(50).keys()].map((i) => "
                              "invokeCommand(i % 2 ? 'echo' : 'later', {i})"
                              ".then((v) => v.i ?? 'w')))"),
              "resolved [\"w\",1,\"w\",3,\"w\",5,\"w\",7,\"w\",9,\"w\",11,\"w\",13,\"w\",15,\"w\",17,"
              "\"w\",19,\"w\",21,\"w\",23,\"w\",25,\"w\",27,\"w\",29,\"w\",31,\"w\",33,\"w\",35,\"w\","
              "37,\"w\",39,\"w\",41,\"w\",43,\"w\",45,\"w\",47,\"w\",49]");

    // /early makes its call while its document is still starting; awaiting the stored promise
    // shows that call was answered and not dropped.
    ASSERT_TRUE(load_and_wait(ref, "page", fixture.server.url("/early")));
    EXPECT_EQ(run_js(ref, "page", "return await window.early").text, R"("resolved {\"early\":1}")");

    // The same view on another origin is refused page by page.
    ASSERT_TRUE(load_and_wait(ref, "page", fixture.server.other_origin_url("/frame")));
    EXPECT_EQ(outcome_of(ref, "invokeCommand('echo')"), "rejected Command echo not allowed by ACL");
  });
}

TEST(GtkCommandBridge, FramesCallAsTheirOwnDocument) {
  Fixture fixture;
  struct Case {
    std::string top;
    std::string outcome;
  };
  const std::vector<Case> cases{
      // A cross-origin iframe inside an admitted page is not that page.
      {"/top", "rejected Command echo not allowed by ACL"},
      {"/top-same-origin", R"(resolved {"from":"frame"})"},
  };
  GtkApp app(fixture.options());
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{page_view(), {0, 0, 400, 300}}});
    for (const auto& c : cases) {
      ASSERT_TRUE(load_and_wait(ref, "page", fixture.server.url(c.top)));
      std::string outcome;
      // The frame answers on its own schedule, so the test polls until frameOutcome is no longer
      // the JSON text null.
      ASSERT_TRUE(wait_until([&] {
        outcome = run_js(ref, "page", "return window.frameOutcome").text;
        return outcome != "null";
      })) << c.top;
      // frameOutcome holds a string, so its JSON text is parsed and compared with the expected
      // string as JSON.
      EXPECT_EQ(fw::Json::parse(outcome), fw::Json(c.outcome)) << c.top;
    }
  });
}

TEST(GtkCommandBridge, PageCannotReachTheBridgeOrSpoofItsLocation) {
  Fixture fixture;
  // The page fakes a location and talks to the message handlers directly.
  fixture.server.page("/spoof", R"(<!doctype html><script>
    window.direct = typeof (window.webkit && window.webkit.messageHandlers &&
                            window.webkit.messageHandlers.fwInvoke);
  </script>)");
  GtkApp app(fixture.options());
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{page_view(), {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", fixture.server.other_origin_url("/spoof")));
    // The check runs as the page loads, and "undefined" means the handler chain cannot be reached
    // from the page's scripts.
    EXPECT_EQ(run_js(ref, "page", "return window.direct").text, "\"undefined\"");
    // A hand-made call naming an admitted URL is still judged by the page's real one.
    const auto forged = run_js(ref, "page", R"(
      return await new Promise((resolve) => {
        addEventListener('__fw_command_answer', (e) => resolve(JSON.parse(e.detail)));
        dispatchEvent(new CustomEvent('__fw_command_call', {detail:
          '999\n' + JSON.stringify({url: ')" + fixture.server.url("/frame") + R"('}) + '\necho'}));
      });)");
    EXPECT_EQ(fw::Json::parse(forged.text, nullptr, false),
              fw::Json::parse(R"({"id":999,"ok":false,"value":"Command echo not allowed by ACL"})"));
  });
}

// A raw call as any page can send it, past invokeCommand; its answer as JSON text.
std::string raw_call_answer(const fw::AppRef& ref, int id, const std::string& name_js,
                            const std::string& args_js) {
  // A call's detail is the id, the arguments as JSON text and the name, each on its own line;
  // name_js and args_js are JavaScript expressions spliced in unchanged.
  const auto id_text = std::to_string(id);
  // The listener settles only on the answer with this id, so answers to other calls are ignored.
  const auto outcome = run_js(ref, "page", R"(
      return await new Promise((resolve) => {
        addEventListener('__fw_command_answer', (e) => {
          const answer = JSON.parse(e.detail);
          if (answer.id === )" + id_text + R"() resolve(answer);
        });
        dispatchEvent(new CustomEvent('__fw_command_call', {detail:
          ')" + id_text + R"(\n' + )" + args_js + R"( + '\n' + )" + name_js + R"(}));
      });)");
  EXPECT_TRUE(outcome.ok) << outcome.text;
  return outcome.text;
}

// The answer a refused call gets: its id, ok set to false and the message as value.
fw::Json refusal(int id, const std::string& text) {
  return fw::Json{{"id", id}, {"ok", false}, {"value", text}};
}

TEST(GtkCommandBridge, HostileArgumentsAreRefusedAndTheAppCarriesOn) {
  Fixture fixture;
  // The limit is read from the constant, so the expected messages follow it if it changes.
  const auto limit = std::to_string(fw::detail::kMaxArgsBytes);
  GtkApp app(fixture.options());
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{page_view(), {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", fixture.server.url("/frame")));
    // 200000 nested arrays, sent raw so that invokeCommand neither builds nor checks them, must be
    // refused for depth with the app still answering afterwards.
    const auto deep = R"('{"title":' + '['.repeat(200000) + ']'.repeat(200000) + '}')";
    EXPECT_EQ(fw::Json::parse(raw_call_answer(ref, 1, "'echo'", deep), nullptr, false),
              refusal(1, "Command echo has arguments nested deeper than 128 levels"));
    // A title of exactly limit characters makes the JSON longer than the limit: {"title":"..."}
    // adds 12 bytes, giving limit + 12.
    EXPECT_EQ(outcome_of(ref, "invokeCommand('echo', {title: 'x'.repeat(" + limit + ")})"),
              "rejected Command echo has arguments larger than " + limit + " bytes");
    // 100 MiB of text sent raw, far past the limit, gets the same size refusal under its own id.
    const auto huge = R"('{"title":"' + 'x'.repeat(100 * 1024 * 1024) + '"}')";
    EXPECT_EQ(fw::Json::parse(raw_call_answer(ref, 2, "'echo'", huge), nullptr, false),
              refusal(2, "Command echo has arguments larger than " + limit + " bytes"));
    // Still answering, with the same page.
    EXPECT_EQ(outcome_of(ref, "invokeCommand('echo', {after: 1})"), R"(resolved {"after":1})");
  });
}

TEST(GtkCommandBridge, NamesAreComparedWhole) {
  Fixture fixture;
  using namespace std::string_literals;
  GtkApp app(fixture.options());
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{page_view(), {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", fixture.server.url("/frame")));
    // The embedded NUL must not cut the name short: neither name matches echo, and the refusal
    // repeats the whole name with the NUL included.
    EXPECT_EQ(outcome_of(ref, R"(invokeCommand('echo\0xyz', {a: 1}))"),
              "rejected Command echo\0xyz not allowed by ACL"s);
    EXPECT_EQ(outcome_of(ref, R"(invokeCommand('echo\0', {a: 1}))"),
              "rejected Command echo\0 not allowed by ACL"s);
    // A refused call is refused before its arguments are read.
    EXPECT_EQ(outcome_of(ref, "invokeCommand('secret', [1, 2])"),
              "rejected Command secret not allowed by ACL");
    EXPECT_EQ(outcome_of(ref, "invokeCommand('echo', {a: 1})"), R"(resolved {"a":1})");
  });
}

TEST(GtkCommandBridge, BuiltInPageCallsAsLocal) {
  Fixture fixture;
  GtkApp app(fixture.options());
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300,
                {{fw::new_view_builder("page", fw::ViewContent::built_in("index.html")),
                  {0, 0, 400, 300}}});
    ASSERT_TRUE(wait_for_title(ref, "page", "local"));
    // A built-in page matches the local grant for local_echo but not the remote grant for echo.
    EXPECT_EQ(outcome_of(ref, "invokeCommand('local_echo', {x: true})"), R"(resolved {"x":true})");
    EXPECT_EQ(outcome_of(ref, "invokeCommand('echo')"), "rejected Command echo not allowed by ACL");
  });
}

}  // namespace
}  // namespace fw_gtk_test
