// Settings the bare WebKitGTK baselines read from the environment.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>

namespace perf {

inline bool env_is(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && std::strcmp(set, value) == 0;
}

// PERF_HW=never|always sets the view's hardware-acceleration policy, else the default stays.
inline void apply_hw_policy(WebKitWebView* view) {
  auto* settings = webkit_web_view_get_settings(view);
  if (env_is("PERF_HW", "never")) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  } else if (env_is("PERF_HW", "always")) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  }
}

// PERF_CACHE=document|viewer sets the default context's cache model, else the engine's default
// (web browser) stays. Call it before the first view is made.
inline void apply_cache_model() {
  auto* context = webkit_web_context_get_default();
  if (env_is("PERF_CACHE", "document")) {
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  } else if (env_is("PERF_CACHE", "viewer")) {
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  }
}

}  // namespace perf
