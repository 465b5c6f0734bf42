#pragma once
// D-Bus strings must be valid UTF-8, and GVariant refuses anything else outright; texts from
// outside (file names, page data) are repaired rather than dropped.
#include <glib.h>

#include <string>
#include <string_view>

namespace fw::linux_desktop {

inline std::string valid_utf8(std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(fixed);
  g_free(fixed);
  return out;
}

}  // namespace fw::linux_desktop
