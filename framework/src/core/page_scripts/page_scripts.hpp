#pragma once
// Scripts the framework and its add-ons put into every view.
#include <string>

namespace fw::page_scripts {

// Backs the standard web Notification interface with the notification add-on's commands.
std::string notification();
// Hands clicks on new-window links (or with Ctrl/Shift held) to the opener's open_url command.
std::string opener();

}  // namespace fw::page_scripts
