// What the page hears, and what the app keeps, when the desktop refuses part of a command's work.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/layout.hpp"
#include "app_fixture.hpp"

namespace quorvane {
namespace {

using fw::headless::Fault;
using testing::web_link;

// The parts of the app that a command or a download may touch.
struct Observed {
  std::optional<std::string> tooltip;  // none: there is no tray icon
  std::optional<std::int64_t> badge;
  bool window_visible = false;
  std::vector<std::string> views;
  std::string active;
  std::vector<std::string> rail_scripts;
  int site_prints = 0;
  std::vector<std::pair<std::string, std::string>> notifications;
  std::vector<std::string> opened;
  std::vector<std::int64_t> links;

  // In this order in a failure's message.
  [[nodiscard]] auto fields() const {
    return std::tuple(tooltip, badge, window_visible, views, active, rail_scripts, site_prints,
                      notifications, opened, links);
  }
};

class CommandFaultTest : public testing::AppTest {
 protected:
  // Start-up on a desktop whose tray icon cannot be made: everything else is in place.
  fw::Status start_without_tray() {
    // The fault is armed only around the setup call and disarmed right after it, so later tray
    // calls in the test run normally. The hook turns a successful setup into an error, which makes
    // `start_without_tray` fail whenever the fault did not take. After the expected failure it
    // lays out the main window itself and returns success, so the app runs on without a tray icon.
    auto builder = make_app_builder();
    fw::set_setup_hook(builder, [](const fw::AppRef& app) -> fw::Status {
      auto& desktop = fw::headless::platform(app);
      desktop.fail(Fault::CreateTray);
      const auto setup = setup_app_with_args(app, {"quorvane", "--hidden"});
      desktop.fail(Fault::CreateTray, false);
      if (setup.ok()) return fw::make_error("the tray icon was made");
      relayout_main_window(app);
      return {};
    });
    return start_with(std::move(builder));
  }

  Observed observe() {
    Observed seen;
    // A missing "main" tray leaves `tooltip` empty, which is how a row without a tray icon shows
    // up.
    if (const auto tray = platform().tray("main")) seen.tooltip = tray->tooltip;
    const auto window = main_window();
    seen.badge = window.badge;
    seen.window_visible = window.visible;
    for (const auto& v : window.views) seen.views.push_back(v.label);
    seen.active = active_label();
    seen.rail_scripts = view(kRailView).scripts;
    seen.site_prints = view(kSiteView).print_requests;
    for (const auto& n : platform().notifications())
      seen.notifications.emplace_back(n.title, n.body);
    seen.opened = platform().opened();
    // The link list is shared state with its own mutex, so the ids are copied while the lock is
    // held until `observe` returns.
    auto& links = fw::state_of<Links>(app());
    const std::lock_guard lock(links.mutex);
    for (const auto& link : links.links) seen.links.push_back(link.id);
    return seen;
  }

  // A page command from the site view's page or the strip's.
  fw::Answer call_from(const std::string& view, const std::string& name, const fw::Json& args) {
    // Site-view commands go through `call_from_site`. Any other view's command is sent with the
    // rail page's asset URL as the caller's address, and `get()` blocks until it is answered.
    if (view == kSiteView) return call_from_site(name, args);
    return platform().call(view, name, args, fw::asset_url("rail.html")).get();
  }
};

// Each row starts a fresh app, stores two links, takes a snapshot, arms its fault and runs one
// command or download. It then applies the row's changes to the snapshot and compares that with
// what is seen afterwards.
TEST_F(CommandFaultTest, ACommandAnswersAndKeepsWhatItCouldDoWhenTheDesktopRefusesAPart) {
  const auto saved = testing::private_home() / "Downloads" / "Laporan.pdf";
  using Change = std::function<void(Observed&)>;
  const Change nothing = [](Observed&) {};
  const Change tooltip = [](Observed& s) { s.tooltip = "Quorvane (7)"; };
  const Change strip = [](Observed& s) {
    s.rail_scripts.push_back("window.setBadge && window.setBadge('quorva', 7)");
  };
  const Change dock = [](Observed& s) { s.badge = 7; };
  const Change announced = [&](Observed& s) {
    s.notifications.emplace_back("Quorvane \u00b7 Muat turun", "Disimpan: " + saved.string());
  };
  // An optional holding JSON null, which is what every command row expects as its answer;
  // `std::nullopt` instead means no answer at all.
  const std::optional<fw::Json> null = fw::Json(nullptr);
  struct Row {
    std::string what;
    Fault fault;  // made to fail once the app is up; CreateTray: while it starts
    std::string from;
    std::string command;  // empty: the site view's download of `saved` finishes instead
    fw::Json args;
    std::optional<fw::Json> reply;  // none: nothing is answered
    std::vector<Change> changes;    // what changes from the state before
  };
  // clang-format off
  const std::vector<Row> rows = {
      {"set_unread without a tray icon", Fault::CreateTray, kSiteView, "set_unread", {{"n", 7}},
       null, {strip, dock}},
      {"set_unread when the tooltip is refused", Fault::SetTooltip, kSiteView, "set_unread",
       {{"n", 7}}, null, {strip, dock}},
      {"set_unread when the strip's script is refused", Fault::EvalScript, kSiteView, "set_unread",
       {{"n", 7}}, null, {tooltip, dock}},
      {"set_unread when the dock badge is refused", Fault::Badge, kSiteView, "set_unread",
       {{"n", 7}}, null, {tooltip, strip}},
      {"notify when the notification is refused", Fault::Notification, kSiteView, "notify",
       {{"title", "Tugasan"}, {"body", "baharu"}}, null, {nothing}},
      {"print_page when printing is refused", Fault::ViewOp, kSiteView, "print_page",
       fw::Json::object(), null, {nothing}},
      {"open_link when its view cannot be made", Fault::CreateView, kRailView, "open_link",
       {{"id", "42"}}, null, {nothing}},
      {"open_link of a browser link when the opener fails", Fault::OpenExternal, kRailView,
       "open_link", {{"id", "43"}}, null, {nothing}},
      {"a finished download whose opener fails", Fault::OpenExternal, kSiteView, "", {},
       std::nullopt, {announced}},
  };
  // clang-format on

  auto browser_link = web_link(43);
  // Link 43 opens in the browser, so its `open_link` goes to the external opener that
  // `Fault::OpenExternal` refuses.
  browser_link.open_in = "browser";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The tray is made during start-up, so a `CreateTray` fault cannot be armed afterwards; that
    // row starts through `start_without_tray` instead.
    const bool tray_missing = row.fault == Fault::CreateTray;
    ASSERT_TRUE((tray_missing ? start_without_tray() : start({"quorvane", "--hidden"})).ok());
    store_links({web_link(42), browser_link});
    // The snapshot is taken after the links are stored and before the fault is armed, so each
    // row's changes are measured from that state.
    auto expected = observe();
    ASSERT_EQ(expected.tooltip.has_value(), !tray_missing);
    if (!tray_missing) platform().fail(row.fault);

    std::optional<fw::Answer> answer;
    if (row.command.empty()) {
      platform().download_finished(kSiteView, testing::service_url("/r.pdf"), saved, true);
    } else {
      answer = call_from(row.from, row.command, row.args);
    }
    // Flushed before the answer is checked and the state read, so pending platform work is in the
    // snapshot.
    platform().flush();
    // Only command rows carry an answer; the download row has neither an answer nor an expected
    // reply.
    ASSERT_EQ(answer.has_value(), row.reply.has_value());
    if (answer) {
      ASSERT_TRUE(answer->ok()) << answer->error().message;
      EXPECT_EQ(**answer, *row.reply);
    }
    // For example, the `SetTooltip` row adds the strip's badge script and a badge of 7 to the
    // snapshot and leaves the tooltip as it was.
    for (const auto& change : row.changes) change(expected);
    const auto seen = observe();
    EXPECT_EQ(seen.fields(), expected.fields());
    // Stopped here so that the next row's start begins from a stopped app.
    TearDown();
  }
}

// A failed view creation must leave nothing behind that stops a second `open_link` of the same id
// from making and showing the view.
TEST_F(CommandFaultTest, ALinkWhoseViewCouldNotBeMadeOpensOnTheNextTry) {
  ASSERT_TRUE(start({"quorvane", "--hidden"}).ok());
  store_links({web_link(42)});
  platform().fail(Fault::CreateView);
  ASSERT_TRUE(call_from(kRailView, "open_link", {{"id", "42"}}).ok());
  platform().fail(Fault::CreateView, false);
  ASSERT_TRUE(call_from(kRailView, "open_link", {{"id", "42"}}).ok());
  EXPECT_TRUE(view("bm-42").visible);
  EXPECT_EQ(active_label(), "bm-42");
  EXPECT_TRUE(main_window().visible);
}

}  // namespace
}  // namespace quorvane
