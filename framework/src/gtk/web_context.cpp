#include "gtk/web_context.hpp"

#include "core/paths/user_dirs.hpp"
#include "gtk/asset_scheme.hpp"
#include "gtk/memory_limits.hpp"
#include "gtk/web_sandbox.hpp"

namespace fw::gtk {
namespace {

// Not GLib's folders: GLib caches its answer for the process.
std::filesystem::path app_dir(const Result<std::filesystem::path>& base,
                              const std::string& identifier) {
  // With no home folder at all, the root stands in for the base folder.
  return (base ? *base : std::filesystem::path("/")) / identifier;
}

}  // namespace

std::filesystem::path website_data_dir(const std::string& identifier) {
  return app_dir(detail::data_home(), identifier);
}

WebContext::WebContext(const std::string& identifier, const SinkHandle& sink) {
  const auto data = website_data_dir(identifier);
  const auto cache = app_dir(detail::cache_home(), identifier);
  limit_network_process_memory();
  m_data = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  m_context = GObjectPtr<WebKitWebContext>::adopt(new_limited_web_context(m_data.get()));
  // Before any web process starts; the engine adds the data and cache folders above itself.
  enable_web_sandbox(m_context.get());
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
