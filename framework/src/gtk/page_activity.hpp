#pragma once
// What a page is doing that its user would miss if it went away: sound it plays, and text the
// user typed into its fields. The typing is watched from a script world the page can't reach.
#include <webkit2/webkit2.h>

#include <string_view>

#include "fw/window.hpp"

namespace fw::gtk {

inline constexpr const char* kActivityWorld = "fw-activity";

// Runs at document start in every frame, in kActivityWorld.
std::string_view typed_input_script();

// `answer` runs once on the main thread, after this call has returned.
void ask_page_activity(WebKitWebView* view, ActivityAnswer answer);

}  // namespace fw::gtk
