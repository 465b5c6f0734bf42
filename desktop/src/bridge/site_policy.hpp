#pragma once
#include "fw/app.hpp"
#include "fw/url.hpp"
#include "fw/window.hpp"

namespace quorvane {

// Web, mail and phone addresses go to the system's default application; others go nowhere.
void hand_to_system(const fw::AppRef& app, const fw::Url& url);
// The site view stays on the service's host; web, mail and phone addresses go to the system.
bool site_navigation_handler(const fw::AppRef& app, const fw::Url& url);

}  // namespace quorvane
