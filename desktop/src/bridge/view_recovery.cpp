/*
 * Keeps views working without the user's help, with all per-view memory held in the shared
 * Recovery state under its mutex. A failed site load or a server error page gets the app's own
 * page in its place. It also gets a retry timer whose wait comes from retry_delay of the running
 * failure count. A finished load cancels the retry, and a returning network runs a waiting retry
 * at once. Any view whose process ends is loaded again through revive, after a delay taken from
 * its crash record. A view reported unresponsive gets a timer that ends its process after
 * kUnresponsiveLimit, which feeds that same path. Each function releases the lock before it
 * navigates.
 */
#include "bridge/view_recovery.hpp"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/layout.hpp"
#include "app/recovery.hpp"
#include "app/state.hpp"
#include "bridge/immediate_commands.hpp"
#include "bridge/offline_page.hpp"
#include "bridge/set_links.hpp"
#include "config/settings.hpp"
#include "fw/timer.hpp"

namespace quorvane {
namespace {

// Each caller here takes recovery.mutex before reading or writing the returned state.
Recovery& recovery_of(const fw::AppRef& app) {
  return fw::state_of<Recovery>(app);
}

// Does nothing when no view has that label or the address does not parse, and the result of the
// navigation is dropped.
void load_in(const fw::AppRef& app, const std::string& label, const std::string& address) {
  const auto view = fw::find_view(app, label);
  const auto url = fw::parse_url(address);
  if (view && url) (void)fw::navigate_view(*view, *url);
}

// Until some load has committed, this is site_home, which setup stores from the start address;
// after that it is the last committed URL.
std::string site_reload_address(const fw::AppRef& app) {
  auto& recovery = recovery_of(app);
  const std::lock_guard lock(recovery.mutex);
  return recovery.site_committed.empty() ? recovery.site_home : recovery.site_committed;
}

// Clearing waiting under the lock lets only one of this timer and network_changed load the URL for
// a given wait: whichever comes second finds waiting false and returns.
void retry_site(const fw::AppRef& app) {
  std::string url;
  {
    auto& recovery = recovery_of(app);
    const std::lock_guard lock(recovery.mutex);
    if (!recovery.site.waiting) return;
    recovery.site.waiting = false;
    url = recovery.site.url;
  }
  load_in(app, kSiteView, url);
}

// Each call adds one to failures, so the first failure in a row waits retry_delay(1), the next
// retry_delay(2), and so on; the newest failed address replaces url and is the one retried.
void schedule_site_retry(const fw::AppRef& app, const std::string& url) {
  auto& recovery = recovery_of(app);
  const std::lock_guard lock(recovery.mutex);
  auto& site = recovery.site;
  site.url = url;
  ++site.failures;
  site.waiting = true;
  site.timer = fw::run_after(app, retry_delay(site.failures), [app] { retry_site(app); });
}

// Loads the view again once its crash loop allows.
void revive(const fw::AppRef& app, const std::string& label, std::function<void()> reload) {
  auto& recovery = recovery_of(app);
  const std::lock_guard lock(recovery.mutex);
  auto& revival = recovery.views[label];
  // operator[] makes the view's record on its first crash; the delay is the crash record's answer
  // for the current time.
  const auto delay = revival.crashes.reload_delay(RecoveryClock::now());
  // The reload closure runs later on the timer, not under this lock.
  revival.reload = fw::run_after(app, delay, std::move(reload));
}

// A view whose process stops answering is ended once it has kept silent for the limit; the
// end then reloads it as any other.
void watch_hang(const fw::AppRef& app, const std::string& label, bool responsive) {
  auto& recovery = recovery_of(app);
  const std::lock_guard lock(recovery.mutex);
  // A responsive report only cancels a timer that exists; it never creates a record for the label.
  if (responsive) {
    if (const auto found = recovery.views.find(label); found != recovery.views.end()) {
      found->second.hang.cancel();
    }
    return;
  }
  // The label is captured by value and the view is looked up again when the timer fires, so a view
  // closed in the meantime is skipped.
  recovery.views[label].hang = fw::run_after(app, kUnresponsiveLimit, [app, label] {
    if (const auto view = fw::find_view(app, label)) (void)fw::end_view_process(*view);
  });
}

// Cancels any pending hang timer, so a process that has already ended is not ended a second time
// by a late timer.
void forget_hang(const fw::AppRef& app, const std::string& label) {
  watch_hang(app, label, true);
}

// A linear search under the Links lock; the first entry with the id wins.
std::string link_address(const fw::AppRef& app, std::int64_t id, const std::string& fallback) {
  auto& links = fw::state_of<Links>(app);
  const std::lock_guard lock(links.mutex);
  for (const auto& link : links.links) {
    if (link.id == id) return link.url;
  }
  return fallback;
}

}  // namespace

void site_view_event(const fw::AppRef& app, const fw::View& /*view*/, fw::ViewEvent& event) {
  if (auto* committed = std::get_if<fw::LoadCommitted>(&event)) {
    {
      auto& recovery = recovery_of(app);
      const std::lock_guard lock(recovery.mutex);
      // An empty committed URL keeps the last address that was known.
      if (!committed->url.empty()) recovery.site_committed = committed->url;
    }
    // The service's own error page goes as a failed load does: the app's page, then a retry.
    if (is_server_error(*committed, kServiceHost)) {
      committed->error_page = server_error_page(app, *committed);
      schedule_site_retry(app, committed->url);
    }
  } else if (std::holds_alternative<fw::LoadFinished>(event)) {
    // A load that ran to the end needs no retry.
    cancel_site_retry(app);
  } else if (auto* failed = std::get_if<fw::LoadFailed>(&event)) {
    // Every failure the engine reports is one: cancelled loads and downloads raise none.
    const auto address = failed->url.empty() ? site_reload_address(app) : failed->url;
    // The offline page and the retry use the same address, which falls back to the last committed
    // page or the home address when the engine reported none.
    failed->error_page = offline_page(app, *failed, address);
    schedule_site_retry(app, address);
  } else if (std::holds_alternative<fw::ProcessEnded>(event)) {
    // After a crash the retry and the hang timer are dropped; the reload address is read when the
    // revive timer fires, not now.
    cancel_site_retry(app);
    forget_hang(app, kSiteView);
    revive(app, kSiteView, [app] { load_in(app, kSiteView, site_reload_address(app)); });
  } else if (const auto* answering = std::get_if<fw::ProcessResponsive>(&event)) {
    watch_hang(app, kSiteView, answering->responsive);
  }
}

void rail_view_event(const fw::AppRef& app, const fw::View& /*view*/, fw::ViewEvent& event) {
  if (std::holds_alternative<fw::LoadFinished>(event)) {
    // Redrawing after every finished load writes the links, the active item and the badge back
    // into the strip after any reload of it, the one made by revive included.
    redraw_rail(app);
  } else if (std::holds_alternative<fw::ProcessEnded>(event)) {
    // The strip is reloaded in place, so no address needs to be kept for it.
    revive(app, kRailView, [app] {
      if (const auto rail = fw::find_view(app, kRailView)) (void)fw::reload_view(*rail);
    });
  }
}

void link_view_event(const fw::AppRef& app, std::int64_t id, const std::string& address,
                     const fw::View& view, fw::ViewEvent& event) {
  const auto& label = view.label();
  // Only the outcome of the last load counts: a failure adds the label and a finished load removes
  // it.
  if (std::holds_alternative<fw::LoadFailed>(event) ||
      std::holds_alternative<fw::LoadFinished>(event)) {
    auto& recovery = recovery_of(app);
    const std::lock_guard lock(recovery.mutex);
    if (std::holds_alternative<fw::LoadFailed>(event)) {
      recovery.failed_link_views.insert(label);
    } else {
      recovery.failed_link_views.erase(label);
    }
  } else if (std::holds_alternative<fw::ProcessEnded>(event)) {
    forget_hang(app, label);
    // The id and the opening address are copied into the closure; the link list is consulted only
    // when the reload runs.
    revive(app, label,
           [app, id, address, label] { load_in(app, label, link_address(app, id, address)); });
  } else if (const auto* answering = std::get_if<fw::ProcessResponsive>(&event)) {
    watch_hang(app, label, answering->responsive);
  }
}

void network_changed(const fw::AppRef& app, bool available) {
  // Losing the network changes nothing; only a return or a change acts.
  if (!available) return;
  std::string url;
  {
    auto& recovery = recovery_of(app);
    const std::lock_guard lock(recovery.mutex);
    auto& site = recovery.site;
    // With no retry waiting there is nothing to speed up.
    if (!site.waiting) return;
    // A new network: the waits start again from the shortest.
    site.timer.cancel();
    site.waiting = false;
    site.failures = 0;
    url = site.url;
  }
  // The load runs outside the lock, as in retry_site.
  load_in(app, kSiteView, url);
}

void redraw_rail(const fw::AppRef& app) {
  // Each of the three states is copied under its own lock, one after another, so no two locks are
  // held at once and the scripts run with none held.
  std::vector<Link> links;
  {
    auto& stored = fw::state_of<Links>(app);
    const std::lock_guard lock(stored.mutex);
    links = stored.links;
  }
  std::string active;
  {
    auto& stored = fw::state_of<Active>(app);
    const std::lock_guard lock(stored.mutex);
    active = stored.label;
  }
  std::optional<std::uint32_t> unread;
  {
    auto& stored = fw::state_of<Unread>(app);
    const std::lock_guard lock(stored.mutex);
    unread = stored.count;
  }
  eval_in_rail(app, render_links_script(links));
  eval_in_rail(app, rail_active_script(active));
  // The badge is written only once a count has been set; with no count the strip's badge is left
  // as it is.
  if (unread) eval_in_rail(app, site_badge_script(*unread));
}

// Both the crash and hang record and the failed mark go, so link_view_failed is false for the
// label until its next load fails.
void forget_view(const fw::AppRef& app, const std::string& label) {
  auto& recovery = recovery_of(app);
  const std::lock_guard lock(recovery.mutex);
  recovery.views.erase(label);
  recovery.failed_link_views.erase(label);
}

bool link_view_failed(const fw::AppRef& app, const std::string& label) {
  auto& recovery = recovery_of(app);
  const std::lock_guard lock(recovery.mutex);
  return recovery.failed_link_views.contains(label);
}

}  // namespace quorvane
