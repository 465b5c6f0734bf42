// The command bridge: admission first, then routing, and exactly one answer per call.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/page_args.hpp"
#include "fw/command.hpp"
#include "fw/plugins.hpp"
#include "fw/window.hpp"
#include "test_app.hpp"

namespace {

using fw::Json;

// Answers every call with its own name; keeps calls named "keep" unanswered in `kept`.
struct Recorder {
  // The command handler and the test body both lock this before touching seen or kept.
  std::mutex mutex;
  // Names of the calls that reached the command handler. Calls routed to a plugin never appear
  // here.
  std::vector<std::string> seen;
  // Copies of "keep" calls, left unanswered. Copies share one settlement: answering any copy marks
  // every copy answered.
  std::vector<fw::CommandCall> kept;
};

// Registered as "echo", it receives the commands named "echo/…". Returning false for anything but
// "say" makes echo/other come back as not found.
class EchoPlugin final : public fw::Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "echo"; }
  bool handle_command(const std::string& command, const fw::CommandCall& call) override {
    if (command != "say") return false;
    // A missing "text" argument gives "echo:".
    call.answer(Json("echo:" + call.args().value("text", std::string())));
    return true;
  }
};

class Bridge : public ::testing::Test {
 protected:
  // The grant triples are name, view and a flag. Rail's true grants refuse a call carrying a
  // remote page URL, while site's false grant admits only the matching remote page, as the refusal
  // and remote-grant tests show.
  Bridge()
      : t(
            [this](fw::AppBuilder& b) {
              fw::register_plugin(b, std::make_unique<EchoPlugin>());
              fw::set_command_handler(b, [this](fw::CommandCall call) {
                const std::lock_guard lock(recorder.mutex);
                recorder.seen.push_back(call.name());
                if (call.name() == "keep") {
                  recorder.kept.push_back(call);
                  return true;
                }
                // Returns true without answering or keeping the call, which the bridge reports as
                // dropped without an answer.
                if (call.name() == "drop") return true;
                if (call.name() == "later") {
                  // Answered or dropped from a worker, with a racing second answer.
                  fw::spawn_task([call] {
                    const int n = call.args().value("n", 0);
                    // For n divisible by 3 the worker ends without answering, and the call is
                    // reported dropped. Otherwise a nested task answers -n while this task answers
                    // n, and either one may settle the call.
                    if (n % 3 == 0) return;
                    fw::spawn_task([call, n] { call.answer(Json(-n)); });
                    call.answer(Json(n));
                  });
                  return true;
                }
                // Declining makes the call come back as not found rather than refused.
                if (call.name() == "decline") return false;
                // The default answer is name@view/window, for example "hello@rail/main".
                call.answer(Json(call.name() + "@" + call.view_label() + "/" + call.window_label()));
                return true;
              });
            },
            fw_test::context_with(fw_test::grants({{"hello", "rail", true},
                                                   {"keep", "rail", true},
                                                   {"drop", "rail", true},
                                                   {"later", "rail", true},
                                                   {"decline", "rail", true},
                                                   {"missing", "rail", true},
                                                   {"echo/say", "rail", true},
                                                   {"echo/other", "rail", true},
                                                   {"ghost/say", "rail", true},
                                                   {"remote_only", "site", false}}))) {
    // Window "main" gets three views, and bm-1 has no grants at all.
    auto w = fw::build_window(t.app(), fw_test::window_spec("main"));
    for (const auto* label : {"rail", "site", "bm-1"}) {
      EXPECT_TRUE(fw::add_child_view(*w, fw::new_view_builder(label, fw::ViewContent::built_in("p.html")),
                                     {0, 0}, {1, 1})
                      .ok());
    }
  }

  // Blocks on the platform's future until the call is answered, refused or dropped.
  fw::Answer call(const std::string& view, const std::string& name, const Json& args = Json::object(),
                  const std::optional<std::string>& url = std::nullopt) {
    return t.platform().call(view, name, args, url).get();
  }

  // Declared before t, so it is constructed first and destroyed after t, and it outlives the
  // handler that locks it.
  Recorder recorder;
  fw_test::TestApp t;
};

// Success maps to "<ok>" so that every case compares a single string.
std::string error_of(const fw::Answer& answer) { return answer.ok() ? "<ok>" : answer.error().message; }

TEST_F(Bridge, AdmittedCallsReachTheHandlerWithTheirViewAndWindow) {
  const auto answer = call("rail", "hello");
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(*answer, Json("hello@rail/main"));
}

TEST_F(Bridge, RefusedCallsNeverReachAHandler) {
  using namespace std::string_literals;
  struct Case {
    std::string view;
    std::string name;
    std::optional<std::string> url;
    std::string args = "{}";
  };
  const std::vector<Case> cases{
      {"site", "hello", std::nullopt},                    // another view
      {"bm-1", "hello", std::nullopt},                    // a view with no grants
      {"rail", "Hello", std::nullopt},                    // letter case differs
      {"rail", "hello", "https://example.test/page"},     // a remote page in a local-only view
      {"site", "remote_only", std::nullopt},              // a local page where only remote is granted
      {"rail", "unknown", std::nullopt},                  // no grant at all
      {"rail", "hello\0xyz"s, std::nullopt},              // a granted name and more after a NUL
      {"rail", "hello\0"s, std::nullopt},
      // Refused before its arguments are looked at, whatever they hold.
      {"site", "hello", std::nullopt, "[1, 2]"},
      {"bm-1", "hello", std::nullopt, "{" + std::string(100000, '[')},
  };
  for (const auto& c : cases) {
    // call_text sends raw argument text. The last two cases therefore show that admission is
    // decided before the arguments are parsed.
    const auto answer = t.platform().call_text(c.view, c.name, c.args, c.url).get();
    // The refusal quotes the name as given, including any NUL and what follows it.
    EXPECT_EQ(error_of(answer), "Command " + c.name + " not allowed by ACL") << c.view;
  }
  const std::lock_guard lock(recorder.mutex);
  EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(Bridge, RemoteGrantsFollowThePageAddressOfEachCall) {
  // Only the https page on the exact host with the default port is admitted; the path and query
  // string do not matter.
  const std::vector<std::pair<std::string, bool>> pages{
      {"https://example.test/app?x=1", true},
      {"https://example.test/", true},
      {"http://example.test/app", false},
      {"https://evil.test/app", false},
      {"https://sub.example.test/app", false},
      {"https://example.test:8443/app", false},
  };
  for (const auto& [url, admitted] : pages) {
    const auto answer = call("site", "remote_only", Json::object(), url);
    if (admitted) {
      EXPECT_TRUE(answer.ok()) << url;
    } else {
      EXPECT_EQ(error_of(answer), "Command remote_only not allowed by ACL") << url;
    }
  }
}

TEST_F(Bridge, UnhandledNamesAreRejectedAsNotFound) {
  EXPECT_EQ(error_of(call("rail", "decline")), "Command decline not found");
  EXPECT_EQ(error_of(call("rail", "echo/other")), "Command echo/other not found");
  EXPECT_EQ(error_of(call("rail", "ghost/say")), "Command ghost/say not found");
}

TEST_F(Bridge, PluginCommandsGoToThatPluginOnly) {
  const auto answer = call("rail", "echo/say", {{"text", "hi"}});
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(*answer, Json("echo:hi"));
  const std::lock_guard lock(recorder.mutex);
  EXPECT_TRUE(recorder.seen.empty());
}

// For example, nested(2, "[", "]") gives "[[1]]".
std::string nested(int levels, const std::string& open, const std::string& close) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += "1";
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

std::string repeated(int times, const std::string& text) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A text of exactly `size` bytes: {"pad":"xx…"}.
std::string padded_args(std::size_t size) {
  const std::string frame = R"({"pad":""})";
  // The frame {"pad":""} is 10 bytes, so adding size - 10 x's makes exactly size bytes; size must
  // be at least 10.
  return R"({"pad":")" + std::string(size - frame.size(), 'x') + "\"}";
}

TEST_F(Bridge, ArgumentsMustBeOneObjectOfBoundedSizeAndDepth) {
  const auto limit = std::to_string(fw::detail::kMaxArgsBytes);
  const std::string not_an_object = "Command hello needs its arguments as one JSON object";
  const std::string too_deep = "Command hello has arguments nested deeper than 128 levels";
  const std::string too_large = "Command hello has arguments larger than " + limit + " bytes";
  struct Case {
    std::string name;
    std::string args;
    std::string error;  // empty: admitted and handled
  };
  // The outer object counts as level 1, so nested(127) inside it reaches 128 and is admitted,
  // while nested(128) reaches 129. Depth is judged while reading, so a 200,000-level text cut
  // short still reports too deep, not malformed.
  const std::vector<Case> cases{
      {"[1, 2]", "[1, 2]", not_an_object},
      {"3", "3", not_an_object},
      {"null", "null", not_an_object},
      {"empty text", "", not_an_object},
      {"cut short", R"({"a":)", not_an_object},
      {"trailing text", R"({"a":1} x)", not_an_object},
      {"text after a NUL", std::string(R"({"a":1})") + '\0' + "x", not_an_object},
      {"128 levels", R"({"a":)" + nested(127, "[", "]") + "}", ""},
      {"129 levels", R"({"a":)" + nested(128, "[", "]") + "}", too_deep},
      {"129 levels of objects", R"({"a":)" + nested(128, R"({"a":)", "}") + "}", too_deep},
      {"200,000 levels", R"({"title":)" + nested(200000, "[", "]") + "}", too_deep},
      {"200,000 levels, cut short", R"({"title":)" + std::string(200000, '['), too_deep},
      // Closing a container gives its level back: siblings never add up.
      {"two arrays of 128 levels side by side",
       R"({"a":)" + nested(127, "[", "]") + R"(,"b":)" + nested(127, "[", "]") + "}", ""},
      {"two objects of 128 levels side by side",
       R"({"a":)" + nested(127, R"({"a":)", "}") + R"(,"b":)" + nested(127, R"({"a":)", "}") + "}",
       ""},
      {"200 empty arrays in a row", R"({"a":[)" + repeated(200, "[],") + "[]]}", ""},
      {"a sibling then one level too many",
       R"({"a":)" + nested(127, "[", "]") + R"(,"b":)" + nested(128, "[", "]") + "}", too_deep},
      {"at the size limit", padded_args(fw::detail::kMaxArgsBytes), ""},
      {"a byte over it", padded_args(fw::detail::kMaxArgsBytes + 1), too_large},
  };
  for (const auto& c : cases) {
    const auto answer = t.platform().call_text("rail", "hello", c.args).get();
    EXPECT_EQ(error_of(answer), c.error.empty() ? "<ok>" : c.error) << c.name;
  }
  const auto admissible =
      std::count_if(cases.begin(), cases.end(), [](const Case& c) { return c.error.empty(); });
  const std::lock_guard lock(recorder.mutex);
  // Refused arguments never reach the handler, so its count equals the number of admitted cases.
  EXPECT_EQ(recorder.seen.size(), static_cast<std::size_t>(admissible));  // those calls only
}

TEST_F(Bridge, ACallDroppedUnansweredIsRejected) {
  EXPECT_EQ(error_of(call("rail", "drop")), "Command drop was dropped without an answer");
}

TEST_F(Bridge, ConcurrentAnswersSettleTheCallOnce) {
  auto future = t.platform().call("rail", "keep", Json::object());
  // flush lets the platform hand the call to the handler before kept is read.
  t.platform().flush();
  fw::CommandCall kept = [&] {
    const std::lock_guard lock(recorder.mutex);
    return recorder.kept.at(0);
  }();
  {
    const std::lock_guard lock(recorder.mutex);
    // After clearing, the local copy and the threads' copies are the only holders of the call.
    recorder.kept.clear();
  }
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i, copy = kept] {
      while (!go.load()) std::this_thread::yield();
      copy.answer(Json(i));
    });
  }
  go.store(true);
  for (auto& thread : threads) thread.join();
  // Any copy reports the shared state, and the future holds exactly one of the integers.
  EXPECT_TRUE(kept.answered());
  const auto answer = future.get();
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer->is_number_integer());
}

TEST_F(Bridge, ManyCallsAnsweredOrDroppedOnWorkersSettleOnceEach) {
  std::vector<std::future<fw::Answer>> futures;
  // Of n = 0..199, the 67 multiples of 3 are dropped. The rest answer n or -n, so the check
  // compares absolute values.
  for (int n = 0; n < 200; ++n) {
    futures.push_back(t.platform().call("rail", "later", Json{{"n", n}}));
  }
  for (int n = 0; n < 200; ++n) {
    const auto answer = futures[static_cast<std::size_t>(n)].get();
    if (n % 3 == 0) {
      EXPECT_EQ(error_of(answer), "Command later was dropped without an answer");
    } else {
      ASSERT_TRUE(answer.ok());
      EXPECT_EQ(std::abs(answer->get<int>()), n);
    }
  }
}

TEST_F(Bridge, AnswersFromTasksArriveAfterTheHandlerReturned) {
  auto future = t.platform().call("rail", "keep", Json::object());
  t.platform().flush();
  // keep returns without answering, so right after flush nothing is settled yet.
  EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  const std::lock_guard lock(recorder.mutex);
  // answer_command from a spawned task settles the call after the handler has returned.
  fw::spawn_task([call = recorder.kept.at(0)] { fw::answer_command(call, Json(nullptr)); });
  recorder.kept.clear();
  const auto answer = future.get();
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer->is_null());
}

TEST_F(Bridge, CallingViewIsTheViewOfThePage) {
  auto future = t.platform().call("rail", "keep", Json::object());
  t.platform().flush();
  const auto kept = [&] {
    const std::lock_guard lock(recorder.mutex);
    return recorder.kept.at(0);
  }();
  // calling_view gives back the view that made the call, together with its window label.
  const auto view = fw::calling_view(kept);
  ASSERT_TRUE(view.ok());
  EXPECT_EQ(view->label(), "rail");
  EXPECT_EQ(view->window_label(), "main");
  ASSERT_TRUE(fw::close_view(*view).ok());
  t.platform().flush();
  // Once the view is closed and the close is processed, the call no longer yields a view, yet it
  // can still be answered.
  EXPECT_FALSE(fw::calling_view(kept).ok());
  kept.answer(Json(nullptr));
  {
    const std::lock_guard lock(recorder.mutex);
    recorder.kept.clear();
  }
  EXPECT_TRUE(future.get().ok());
}

// A long name is refused by the ACL before any other answer could quote it whole.
TEST_F(Bridge, ALongNameIsRefusedWhateverItsArguments) {
  const std::string name = "hello" + std::string(300, 'x');
  // The refusal quotes the first 64 characters, "hello" plus 59 x's, followed by an ellipsis.
  const std::string refusal = "Command hello" + std::string(59, 'x') + "\u2026 not allowed by ACL";
  // Oversized arguments still get the ACL refusal, so the name is checked before the size of the
  // arguments.
  for (const auto& args : {std::string("{}"), padded_args(fw::detail::kMaxArgsBytes + 1)}) {
    EXPECT_EQ(error_of(t.platform().call_text("rail", name, args).get()), refusal);
  }
  const std::lock_guard lock(recorder.mutex);
  EXPECT_TRUE(recorder.seen.empty());
}

}  // namespace
