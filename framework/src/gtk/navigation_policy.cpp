/*
 * Decides what WebKit does with a view's navigations, responses and window requests by asking the
 * hooks in a ViewHooks. on_decide_policy sorts each decision by type. Navigations pass through
 * asks_for_new_window and then the navigation hook. Responses pass through is_attachment and the
 * download hook. Window requests fall through to "create", where on_create offers the link to the
 * new-window hook and returns no view. A TRUE return settles the decision here; FALSE leaves it to
 * WebKit.
 */
#include "gtk/navigation_policy.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "fw/url.hpp"

namespace fw::gtk {
namespace {

// Cuts spaces and tabs from both ends, so "  attachment\t" gives "attachment". Text made only of
// those characters gives an empty view.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Null when the action carries no request; callers treat that like an address that fails to parse.
const char* request_uri(WebKitNavigationAction* action) {
  auto* request = webkit_navigation_action_get_request(action);
  return request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
}

// Whatever the hook answers, the platform opens no window of its own.
void offer_new_window(WebKitNavigationAction* action, const ViewHooks& hooks) {
  // Without a hook or a target the request is dropped, and an address that does not parse is never
  // offered.
  if (!hooks.new_window || hooks.target() == nullptr) return;
  const char* uri = request_uri(action);
  if (const auto url = uri != nullptr ? parse_url(uri) : std::nullopt) {
    (void)hooks.target()->new_window(hooks.view, *url, WindowFeatures{});
  }
}

gboolean decide_navigation(WebKitPolicyDecision* decision, const ViewHooks& hooks) {
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  // A Ctrl- or Shift-click is settled here, before the navigation hook sees it, so the link never
  // also loads in place.
  if (asks_for_new_window(webkit_navigation_action_get_navigation_type(action),
                          webkit_navigation_action_get_modifiers(action),
                          webkit_navigation_action_is_user_gesture(action) != FALSE)) {
    offer_new_window(action, hooks);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (!hooks.navigation || hooks.target() == nullptr) return FALSE;  // WebKit's default: load
  const char* uri = request_uri(action);
  const auto url = uri != nullptr ? parse_url(uri) : std::nullopt;
  // An address the parser rejects is no address the hook could have allowed.
  if (!url || !hooks.target()->navigation(hooks.view, *url)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // The hook allowed the address, so WebKit loads it.
  webkit_policy_decision_use(decision);
  return TRUE;
}

gboolean decide_response(WebKitPolicyDecision* decision, const ViewHooks& hooks) {
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  auto* response = webkit_response_policy_decision_get_response(response_decision);
  auto* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  // Whether WebKit can display this MIME type; a displayable type that is not an attachment keeps
  // WebKit's default handling.
  const bool shown = webkit_response_policy_decision_is_mime_type_supported(response_decision);
  if (shown && !is_attachment(disposition)) return FALSE;
  // Anything WebKit cannot display, or anything sent as an attachment, is downloaded when the view
  // has a download hook and dropped otherwise.
  if (hooks.download) {
    webkit_policy_decision_download(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

}  // namespace

// WebKit itself would load such a link in place.
bool asks_for_new_window(WebKitNavigationType type, guint modifiers, bool user_gesture) {
  constexpr guint kNewWindowModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK;
  return type == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED && (modifiers & kNewWindowModifiers) != 0 &&
         user_gesture;
}

bool is_attachment(const char* content_disposition) {
  if (content_disposition == nullptr) return false;
  std::string_view value(content_disposition);
  // Only the part before the first ';' counts. "Attachment; filename=a.pdf" becomes "Attachment",
  // which matches; "inline", an empty value and a null value do not.
  value = trim(value.substr(0, value.find(';')));
  constexpr std::string_view kAttachment = "attachment";
  return value.size() == kAttachment.size() &&
         std::equal(value.begin(), value.end(), kAttachment.begin(), [](char a, char b) {
           // Only the header's letters are lowered; kAttachment is already lower case.
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, const ViewHooks* hooks) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return decide_navigation(decision, *hooks);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return decide_response(decision, *hooks);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return FALSE;  // goes on to "create", which asks the hook
  }
  return FALSE;
}

// No web view is returned, so WebKit creates none for the page, and the request reaches only the
// new-window hook.
GtkWidget* on_create(WebKitWebView* /*view*/, WebKitNavigationAction* action,
                     const ViewHooks* hooks) {
  offer_new_window(action, *hooks);
  return nullptr;
}

}  // namespace fw::gtk
