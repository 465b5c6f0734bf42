#pragma once
// What a click on one of the app's desktop notifications opens. The click travels to the
// desktop and back as text, and only this app's own notifications carry one.
#include <filesystem>
#include <string>

#include "fw/app.hpp"

namespace quorvane {

// The service's notifications: the site view at "/notifications".
inline constexpr const char* kNotificationsClick = "notifications";
// A saved file: the file itself.
std::string open_file_click(const std::filesystem::path& file);

void notification_click_handler(const fw::AppRef& app, const std::string& click);

}  // namespace quorvane
