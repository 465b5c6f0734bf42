#pragma once
// The views come back by themselves: the site view after a failed load or a lost network, every
// view after its process ended, and the strip is drawn from the app's state on every load.
#include <cstdint>
#include <string>

#include "fw/app.hpp"
#include "fw/url.hpp"
#include "fw/window.hpp"

namespace quorvane {

void site_view_event(const fw::AppRef& app, const fw::View& view, fw::ViewEvent& event);
void rail_view_event(const fw::AppRef& app, const fw::View& view, fw::ViewEvent& event);
// `address` is where the view was opened, for a link no longer in the list.
void link_view_event(const fw::AppRef& app, std::int64_t id, const std::string& address,
                     const fw::View& view, fw::ViewEvent& event);

// The network came back or changed: a site retry that is waiting runs now.
void network_changed(const fw::AppRef& app, bool available);

// Draws the strip from `Links`, `Active` and `Unread`.
void redraw_rail(const fw::AppRef& app);

// A new link view starts with nothing remembered of an older one of that label.
void forget_view(const fw::AppRef& app, const std::string& label);
// True when the link view's last load failed; a second open then loads it again.
bool link_view_failed(const fw::AppRef& app, const std::string& label);

}  // namespace quorvane
