// Strip clicks, tray items and link lists that arrive from two threads at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/layout.hpp"
#include "app/names.hpp"
#include "app/state.hpp"
#include "app_fixture.hpp"
#include "bridge/link_json.hpp"
#include "bridge/open_link.hpp"

namespace quorvane {
namespace {

using testing::AppTest;
using testing::web_link;

// Each round runs two threads with two steps each.
constexpr int kRounds = 300;

Link opening_in(std::int64_t id, std::string open_in) {
  auto link = web_link(id);
  link.open_in = std::move(open_in);
  return link;
}

// Searched from the end so the most recent matching script wins. "(none)" never equals an expected
// script, so a strip that got no such script is reported as a disagreement.
std::string last_script_starting(const std::vector<std::string>& scripts, const std::string& head) {
  for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
    if (it->starts_with(head)) return *it;
  }
  return "(none)";
}

class ConcurrentSwitchingTest : public AppTest {
 protected:
  using Step = std::function<void()>;

  // Seven fixed steps plus one `set_links` per list gives eleven steps, indexed 0 to 10. The lists
  // include an empty one and one with a browser link and an empty `open_in`.
  std::vector<Step> steps() {
    const std::vector<std::vector<Link>> lists = {
        {web_link(1), web_link(2), web_link(3)},
        {web_link(1), opening_in(2, "browser"), opening_in(3, "")},
        {web_link(2), web_link(3), web_link(4)},
        {},
    };
    std::vector<Step> all = {
        [this] { strip_click("1"); },
        [this] { strip_click("2"); },
        [this] { strip_click("quorva"); },
        [this] { open_link_by_id(app(), "3"); },  // a tray link item
        [this] { open_link_by_id(app(), "4"); },
        [this] { show_view(app(), kSiteView); },
        [this] {
          (void)platform().call(kRailView, "rail_action", {{"action", "manage"}}).get();
        },
    };
    // Each list is captured by value, so a step keeps its own copy whichever thread runs it.
    for (const auto& list : lists) all.emplace_back([this, list] { set_links(list); });
    return all;
  }

  void strip_click(const std::string& id) {
    (void)platform().call(kRailView, "open_link", {{"id", id}}).get();
  }

  void set_links(const std::vector<Link>& links) {
    // The list goes through `write_link_list`, the same writer `disagreement` uses for the strip's
    // expected script.
    const auto json = fw::Json::parse(write_link_list(links));
    (void)platform()
        .call(kSiteView, "set_links", {{"links", json}}, testing::service_url("/app"))
        .get();
  }

  std::vector<Link> stored() {
    auto& links = fw::state_of<Links>(app());
    const std::lock_guard lock(links.mutex);
    return links.links;
  }

  // Empty while the window, `Active`, the strip's mark and the strip's list agree.
  std::string disagreement() {
    const auto window = main_window();
    const auto active = active_label();
    const auto links = stored();
    std::vector<std::string> rail_scripts;
    std::vector<std::string> shown;
    for (const auto& view : window.views) {
      if (view.label == kRailView) {
        rail_scripts = view.scripts;
      } else if (view.visible) {
        shown.push_back(view.label);
      }
    }
    std::string problems;
    if (shown.size() != 1)
      problems += "content views on show: " + std::to_string(shown.size()) + "; ";
    if (shown.size() == 1 && shown.front() != active) {
      problems += "on show " + shown.front() + " but Active holds " + active + "; ";
    }
    const auto mark = last_script_starting(rail_scripts, "window.railActive");
    const auto expected_mark =
        "window.railActive && window.railActive(\"" + strip_id_of_label(active) + "\")";
    if (mark != expected_mark)
      problems += "strip marks " + mark + " but Active holds " + active + "; ";
    const auto list = last_script_starting(rail_scripts, "window.renderLinks");
    const auto expected_list =
        "window.renderLinks && window.renderLinks(" + write_link_list(links) + ")";
    if (list != expected_list)
      problems += "strip shows " + list + " but Links holds " + expected_list;
    return problems;
  }
};

TEST_F(ConcurrentSwitchingTest, OverlappingCallersLeaveOneViewOnShowThatAllAgreeOn) {
  ASSERT_TRUE(start().ok());
  const auto all = steps();
  set_links({web_link(1), web_link(2), web_link(3)});
  show_view(app(), kSiteView);  // start-up leaves the strip's own mark in place
  ASSERT_EQ(disagreement(), "");
  // A fixed sequence of pairs, so a failing round can be replayed.
  std::uint32_t seed = 12345;
  // A fixed linear congruential sequence; unsigned overflow wraps modulo 2^32. The first call
  // gives seed 3554416254, and (3554416254 >> 16) % 11 = 54236 % 11 = 6, which is the
  // `rail_action` step.
  const auto next = [&seed, &all] {
    seed = seed * 1103515245U + 12345U;
    return (seed >> 16) % all.size();
  };
  for (int round = 0; round < kRounds; ++round) {
    const std::vector<std::size_t> first = {next(), next()};
    const std::vector<std::size_t> second = {next(), next()};
    // Both threads wait on the latch, so their steps start together and overlap as much as
    // possible.
    std::latch go(2);
    const auto run = [&go, &all](const std::vector<std::size_t>& picks) {
      go.arrive_and_wait();
      for (const auto pick : picks) all[pick]();
    };
    std::thread one(run, first);
    std::thread two(run, second);
    // Both threads are joined before the check, so the disagreement test sees the state after all
    // four steps.
    one.join();
    two.join();
    // The step indices in the message let a failing round be run again by hand.
    ASSERT_EQ(disagreement(), "") << "after round " << round << " (steps " << first[0] << ","
                                  << first[1] << " against " << second[0] << "," << second[1]
                                  << ")";
  }
}

}  // namespace
}  // namespace quorvane
