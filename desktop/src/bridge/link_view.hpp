#pragma once
// The handlers of a link view: its title badges the strip, new windows go to the browser.
#include <cstdint>
#include <string>
#include <string_view>

#include "fw/app.hpp"
#include "fw/url.hpp"
#include "fw/window.hpp"

namespace quorvane {

// The count at the start of a page title, as in "(3) Inbox"; 0 when there is none.
std::uint32_t title_count(std::string_view title);
void link_view_title_changed(const fw::AppRef& app, const std::string& id_text,
                             const fw::View& view, const std::string& title);
// Any view's request for a window of its own, the site view's included (a link clicked with Ctrl
// or Shift held): handed to the system, never opened inside. Plain new-window links of the site
// never get here: the site script loads them in place.
fw::NewWindowResponse link_view_new_window(const fw::AppRef& app, const fw::Url& url,
                                           const fw::WindowFeatures& features);

}  // namespace quorvane
