#include "gtk/memory_limits.hpp"

#include <memory>

namespace fw::gtk {
namespace {

struct SettingsFree {
  void operator()(WebKitMemoryPressureSettings* settings) const {
    webkit_memory_pressure_settings_free(settings);
  }
};
using SettingsPtr = std::unique_ptr<WebKitMemoryPressureSettings, SettingsFree>;

// Caches go at a third of the limit and at half of it more urgently, the engine's own
// fractions; its defaults measure against a limit as large as the machine's memory.
SettingsPtr pressure_settings(unsigned limit_mib) {
  SettingsPtr settings(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(settings.get(), limit_mib);
  webkit_memory_pressure_settings_set_conservative_threshold(settings.get(), 0.33);
  webkit_memory_pressure_settings_set_strict_threshold(settings.get(), 0.5);
  // The engine's own poll interval: a fast-growing page is ended by the app's guard, so a
  // reading of every process's memory each second would only cost CPU while the app is hidden.
  return settings;
}

}  // namespace

void limit_network_process_memory() {
  const auto settings = pressure_settings(kNetworkProcessLimitMiB);
  webkit_website_data_manager_set_memory_pressure_settings(settings.get());
}

WebKitWebContext* new_limited_web_context(WebKitWebsiteDataManager* data) {
  const auto settings = pressure_settings(kWebProcessLimitMiB);
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      "memory-pressure-settings", settings.get(), nullptr));
  // One service's pages, not a browsing session: a moderate number of resources cached, not
  // the web browser's very large one.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  return context;
}

}  // namespace fw::gtk
