#pragma once
// What the app remembers to bring its views back by itself: the site's failed load and its
// retry, each view's process ends and pending reload, and the link views whose load failed.
// Touched on the main thread, except cancel_site_retry.
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "app/recovery_schedule.hpp"
#include "fw/app.hpp"
#include "fw/timer.hpp"

namespace quorvane {

struct SiteRetry {
  std::string url;  // the address that failed; empty while the site is loaded
  unsigned failures = 0;
  bool waiting = false;  // the timer below is due
  fw::Timer timer;
};

struct ViewRevival {
  CrashLoop crashes;
  fw::Timer reload;
  fw::Timer hang;  // due while the view's process does not answer
};

struct Recovery {
  std::mutex mutex;
  std::string site_home;       // the start address, for a site view that never got a page
  std::string site_committed;  // the site view's last committed address
  SiteRetry site;
  std::map<std::string, ViewRevival, std::less<>> views;  // by label
  std::set<std::string, std::less<>> failed_link_views;
};

// A navigation the user asked for takes the place of a retry still waiting.
void cancel_site_retry(const fw::AppRef& app);

}  // namespace quorvane
