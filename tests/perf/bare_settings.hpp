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

}  // namespace perf
