#pragma once
// decide-policy and create: navigations go to the view's navigation hook, responses that
// cannot be shown or are attachments become downloads, and no page ever opens a window: requests
// for one, and links clicked with Ctrl or Shift held, go to the view's new-window hook.
#include <webkit2/webkit2.h>

#include "gtk/view_hooks.hpp"

namespace fw::gtk {

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, const ViewHooks* hooks);
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, const ViewHooks* hooks);

// Whether a navigation asks for a window of its own: a link the user clicked with Ctrl or Shift
// held, as in a browser. A click made by the page's script is no user's, and asks for none.
bool asks_for_new_window(WebKitNavigationType type, guint modifiers, bool user_gesture);

// "attachment" as the first part of a Content-Disposition value, in any letter case.
bool is_attachment(const char* content_disposition);

}  // namespace fw::gtk
