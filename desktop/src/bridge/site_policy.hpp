#pragma once
#include "fw/app.hpp"
#include "fw/url.hpp"
#include "fw/window.hpp"

namespace quorvane {

// The site view stays on the service's host; web, mail and phone addresses go to the system.
bool site_navigation_handler(const fw::AppRef& app, const fw::Url& url);
// What asks the site view for a window of its own (a link clicked with Ctrl or Shift held, its
// own pages included) goes to the system; the site stays on its page. Plain new-window links
// never get here: the site script loads them in place.
fw::NewWindowResponse site_new_window_handler(const fw::AppRef& app, const fw::Url& url,
                                              const fw::WindowFeatures& features);

}  // namespace quorvane
