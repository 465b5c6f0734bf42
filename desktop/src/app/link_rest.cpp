#include "app/link_rest.hpp"

#include <algorithm>
#include <utility>

#include "app/recovery.hpp"
#include "app/state.hpp"
#include "fw/window.hpp"

namespace quorvane {
namespace {

using std::chrono::milliseconds;

std::string active_label(const fw::AppRef& app) {
  auto& active = fw::state_of<Active>(app);
  const std::lock_guard lock(active.mutex);
  return active.label;
}

bool main_window_shown(const fw::AppRef& app) {
  const auto window = fw::find_window(app, kMainWindow);
  if (!window) return false;
  const auto visible = fw::window_visible(*window);
  // Not known: counted as shown, so the view on show never rests on a guess.
  return !visible || *visible;
}

// While a view keeps running for its user's sake, it is asked again this often.
milliseconds recheck_after(milliseconds rest_after) {
  return rest_after / 10;
}

// The facts that need no question to the page.
RestFacts facts_now(const fw::AppRef& app, const std::string& label) {
  RestFacts facts;
  facts.active = active_label(app) == label;
  facts.window_shown = main_window_shown(app);
  return facts;
}

bool on_show(const RestFacts& facts) {
  return facts.active && facts.window_shown;
}

void check(const fw::AppRef& app, const std::string& label);

void arm(const fw::AppRef& app, const std::string& label, LinkViewUse& use, milliseconds wait) {
  use.waiting = wait;
  use.due = fw::run_after(app, wait, [app, label] { check(app, label); });
}

void forget_recovery(const fw::AppRef& app, const std::string& label) {
  auto* recovery = fw::find_state_of<Recovery>(app);
  if (recovery == nullptr) return;
  const std::lock_guard lock(recovery->mutex);
  recovery->views.erase(label);
  recovery->failed_link_views.erase(label);
}

void rest(const fw::AppRef& app, const std::string& label) {
  forget_recovery(app, label);
  if (const auto view = fw::find_view(app, label)) (void)fw::close_view(*view);
}

// The page's answer: the view rests unless what it does would be missed, or it came back on
// show meanwhile. A page that can't answer keeps running: its input must not be lost.
void answered(const fw::AppRef& app, const std::string& label,
              const fw::Result<fw::ViewActivity>& activity) {
  auto* resting = fw::find_state_of<Resting>(app);
  if (resting == nullptr) return;
  auto facts = facts_now(app, label);
  {
    const std::lock_guard lock(resting->mutex);
    const auto it = resting->open.find(label);
    if (it == resting->open.end()) return;
    auto& use = it->second;
    facts.off_show = use.off_show;
    facts.title_count = use.title_count;
    if (activity) {
      facts.playing_audio = activity->playing_audio;
      facts.typed_input = activity->typed_input;
    }
    if (!activity || !may_rest(facts, resting->rest_after)) {
      if (!on_show(facts) && use.waiting == milliseconds(0)) {
        arm(app, label, use, recheck_after(resting->rest_after));
      }
      return;
    }
    resting->open.erase(it);
    resting->rested.insert(label);
  }
  rest(app, label);
}

void check(const fw::AppRef& app, const std::string& label) {
  auto* resting = fw::find_state_of<Resting>(app);
  if (resting == nullptr) return;
  auto facts = facts_now(app, label);
  {
    const std::lock_guard lock(resting->mutex);
    const auto it = resting->open.find(label);
    if (it == resting->open.end()) return;
    auto& use = it->second;
    use.off_show += std::exchange(use.waiting, milliseconds(0));
    facts.off_show = use.off_show;
    facts.title_count = use.title_count;
    if (on_show(facts)) return;
    if (!may_rest(facts, resting->rest_after)) {
      arm(app, label, use, recheck_after(resting->rest_after));
      return;
    }
  }
  const auto view = fw::find_view(app, label);
  if (!view) return;
  fw::ask_view_activity(*view, [app, label](const fw::Result<fw::ViewActivity>& activity) {
    answered(app, label, activity);
  });
}

void reconcile(const fw::AppRef& app) {
  auto* resting = fw::find_state_of<Resting>(app);
  if (resting == nullptr) return;
  const auto active = active_label(app);
  const bool shown = main_window_shown(app);
  const std::lock_guard lock(resting->mutex);
  for (auto& [label, use] : resting->open) {
    if (shown && label == active) {
      use.due.cancel();
      use.waiting = milliseconds(0);
      use.off_show = milliseconds(0);
    } else if (use.waiting == milliseconds(0)) {
      const auto rest_after = resting->rest_after;
      arm(app, label, use, std::max(rest_after - use.off_show, recheck_after(rest_after)));
    }
  }
}

}  // namespace

bool may_rest(const RestFacts& facts, milliseconds rest_after) {
  if (on_show(facts) || facts.off_show < rest_after) return false;
  return !facts.title_count && !facts.playing_audio && !facts.typed_input;
}

void link_views_switched(const fw::AppRef& app) {
  (void)fw::run_on_main_thread(app, [app] { reconcile(app); });
}

void link_view_opened(const fw::AppRef& app, const std::string& label) {
  auto* resting = fw::find_state_of<Resting>(app);
  if (resting == nullptr) return;
  const std::lock_guard lock(resting->mutex);
  resting->rested.erase(label);
  resting->open.erase(label);
  resting->open.try_emplace(label);
}

void link_view_title_count(const fw::AppRef& app, const std::string& label, bool has_count) {
  auto* resting = fw::find_state_of<Resting>(app);
  if (resting == nullptr) return;
  const std::lock_guard lock(resting->mutex);
  if (const auto it = resting->open.find(label); it != resting->open.end()) {
    it->second.title_count = has_count;
  }
}

void link_view_gone(const fw::AppRef& app, const std::string& label) {
  auto* resting = fw::find_state_of<Resting>(app);
  if (resting == nullptr) return;
  const std::lock_guard lock(resting->mutex);
  resting->open.erase(label);
  resting->rested.erase(label);
}

bool link_view_rests(const fw::AppRef& app, const std::string& label) {
  auto* resting = fw::find_state_of<Resting>(app);
  if (resting == nullptr) return false;
  const std::lock_guard lock(resting->mutex);
  return resting->rested.contains(label);
}

std::vector<std::string> resting_link_views(const fw::AppRef& app) {
  auto* resting = fw::find_state_of<Resting>(app);
  if (resting == nullptr) return {};
  const std::lock_guard lock(resting->mutex);
  return {resting->rested.begin(), resting->rested.end()};
}

}  // namespace quorvane
