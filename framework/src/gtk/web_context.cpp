#include "gtk/web_context.hpp"

#include <cstdlib>

#include "gtk/asset_scheme.hpp"

namespace fw::gtk {
namespace {

std::filesystem::path xdg_dir(const char* variable, const char* fallback) {
  // Read the environment each time: GLib caches its own answer for the process.
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : g_get_home_dir()) / fallback;
}

}  // namespace

std::filesystem::path website_data_dir(const std::string& identifier) {
  return xdg_dir("XDG_DATA_HOME", ".local/share") / identifier;
}

WebContext::WebContext(const std::string& identifier, const SinkHandle& sink) {
  const auto data = website_data_dir(identifier);
  const auto cache = xdg_dir("XDG_CACHE_HOME", ".cache") / identifier;
  m_data = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  m_context = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(m_data.get()));
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(m_data.get()),
      (data / "cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  register_asset_scheme(m_context.get(), sink);
  m_settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // Composited rendering costs about 90 MB more per app (measured by tests/perf) and buys
  // nothing for the pages an app like this shows.
  webkit_settings_set_hardware_acceleration_policy(m_settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace fw::gtk
