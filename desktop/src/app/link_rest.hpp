#pragma once
// Link views that rest: one that has been off show for a while gives back its page and its web
// process, unless its user would miss something there. Opened again, it loads its link afresh.
// The site view and the strip never rest. Everything here runs on the main thread.
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fw/app.hpp"
#include "fw/timer.hpp"

namespace quorvane {

inline constexpr std::chrono::milliseconds kLinkViewRestAfter = std::chrono::minutes(10);

struct RestFacts {
  std::chrono::milliseconds off_show{0};  // since the view was last on show
  bool active = false;                    // `Active` names it
  bool window_shown = false;
  bool title_count = false;  // its title shows a count, which is live in the strip
  bool playing_audio = false;
  bool typed_input = false;  // a form field holds text the user typed
};

bool may_rest(const RestFacts& facts, std::chrono::milliseconds rest_after);

struct LinkViewUse {
  std::chrono::milliseconds off_show{0};
  std::chrono::milliseconds waiting{0};  // the wait of `due`
  bool title_count = false;
  fw::Timer due;  // armed while the view is off show
};

struct Resting {
  std::mutex mutex;
  std::chrono::milliseconds rest_after = kLinkViewRestAfter;  // tests shorten it
  std::map<std::string, LinkViewUse, std::less<>> open;       // live link views, by label
  std::set<std::string, std::less<>> rested;  // labels whose view rests; their links stay
};

// Called after whatever may change which view is on show: a switch, the window shown or
// hidden, a link view made. Arms the wait of each link view off show, drops that of the one on
// show. Callable from any thread.
void link_views_switched(const fw::AppRef& app);
void link_view_opened(const fw::AppRef& app, const std::string& label);
void link_view_title_count(const fw::AppRef& app, const std::string& label, bool has_count);
// A link view closed for good, or a resting one whose link went.
void link_view_gone(const fw::AppRef& app, const std::string& label);

bool link_view_rests(const fw::AppRef& app, const std::string& label);
std::vector<std::string> resting_link_views(const fw::AppRef& app);

}  // namespace quorvane
