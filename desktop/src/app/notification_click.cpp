#include "app/notification_click.hpp"

#include <string_view>

#include "app/layout.hpp"
#include "fw/plugins.hpp"

namespace quorvane {

namespace {

constexpr std::string_view kFilePrefix = "file:";

}  // namespace

std::string open_file_click(const std::filesystem::path& file) {
  return std::string(kFilePrefix) + file.string();
}

void notification_click_handler(const fw::AppRef& app, const std::string& click) {
  if (click == kNotificationsClick) {
    open_site_path(app, "/notifications");
  } else if (click.starts_with(kFilePrefix)) {
    (void)fw::open_external(app, click.substr(kFilePrefix.size()));
  }
}

}  // namespace quorvane
