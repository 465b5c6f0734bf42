#pragma once
// Desktop notifications through org.freedesktop.Notifications, sent without waiting for a reply.
#include <gio/gio.h>

#include <string>
#include <string_view>

#include "fw_backend/backend.hpp"

namespace fw::linux_desktop {

struct NotifierIdentity {
  std::string app_name;
  std::string app_icon;
  std::string desktop_entry;  // the desktop file's name without ".desktop"
};

// Servers may read simple markup in a body; escaping keeps a service's text literal.
std::string escape_body_markup(std::string_view text);

// The Notify call's arguments, floating. With `clickable`, the notification offers the
// server's "default" action, which most servers invoke on a click of the notification itself.
GVariant* notify_arguments(const NotifierIdentity& identity, const backend::Notification& notification,
                           bool clickable = false);

void send_notification(GDBusConnection& connection, const NotifierIdentity& identity,
                       const backend::Notification& notification);

}  // namespace fw::linux_desktop
