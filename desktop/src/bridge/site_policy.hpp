#pragma once
#include "fw/app.hpp"
#include "fw/url.hpp"

namespace quorvane {

// The site view stays on the service's host; web, mail and phone addresses go to the system.
bool site_navigation_handler(const fw::AppRef& app, const fw::Url& url);

}  // namespace quorvane
