#pragma once
// Scripts the framework and its add-ons put into every view.
#include <string>

namespace fw::page_scripts {

// Backs the standard web Notification interface with the notification add-on's commands.
std::string notification();
// Keeps download links downloads when clicked with Ctrl or Shift held, which otherwise ask the
// view for a new window.
std::string download_link_clicks();

}  // namespace fw::page_scripts
