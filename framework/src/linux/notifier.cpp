/*
 * Builds the arguments of a desktop notification's Notify call and sends it without waiting for a
 * reply. Every text field is made valid UTF-8 first, because GVariant refuses anything else. The
 * body then has its markup escaped. The application name comes from the notification itself and
 * falls back to the identity's name.
 */
#include "notifier.hpp"

#include "glib/handles.hpp"
#include "utf8_text.hpp"

namespace fw::linux_desktop {

// Only the three characters that start markup or an entity are replaced, so "a<b & c" becomes
// "a&lt;b &amp; c". Every other byte, including UTF-8 sequences, is copied as is.
std::string escape_body_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

GVariant* notify_arguments(const NotifierIdentity& identity, const backend::Notification& notification,
                           bool clickable) {
  // A non-empty name on the notification wins over the identity's name.
  const std::string app_name = valid_utf8(notification.app_name.empty() ? identity.app_name : notification.app_name);
  GVariantBuilder hints;
  g_variant_builder_init(&hints, variant_type("a{sv}"));
  // The hint is left out entirely when there is no desktop entry, so an empty name is never sent.
  if (!identity.desktop_entry.empty()) {
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(identity.desktop_entry.c_str()));
  }
  const std::string title = valid_utf8(notification.title);
  const std::string body = escape_body_markup(valid_utf8(notification.body));
  // An action is a key and its label; the label of "default" is not shown.
  const gchar* const actions[] = {"default", "Buka", nullptr};
  // The replaces-id of 0 asks for a new notification, and an expire timeout of -1 leaves the
  // duration to the server. The action count decides the list: 2 sends "default" with its label,
  // and 0 sends an empty array.
  return g_variant_new("(susss@as@a{sv}i)", app_name.c_str(), 0U, identity.app_icon.c_str(),
                       title.c_str(), body.c_str(), g_variant_new_strv(actions, clickable ? 2 : 0),
                       g_variant_builder_end(&hints), -1);
}

// The default for clickable is used, so notifications sent here offer no action.
void send_notification(GDBusConnection& connection, const NotifierIdentity& identity,
                       const backend::Notification& notification) {
  // No callback: the bus is told no reply is wanted, so nothing waits on a slow or absent server.
  g_dbus_connection_call(&connection, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         notify_arguments(identity, notification), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
}

}  // namespace fw::linux_desktop
