/*
 * Emits one LauncherEntry Update signal carrying the badge count and its visibility.
 */
#include "launcher_badge.hpp"

#include "glib/handles.hpp"

namespace fw::linux_desktop {

void send_launcher_update(GDBusConnection& connection, const std::string& desktop_id,
                          std::optional<std::int64_t> count) {
  GVariantBuilder props;
  g_variant_builder_init(&props, variant_type("a{sv}"));
  // A missing count sends count 0 with count-visible false; a count of 5 sends 5 with
  // count-visible true.
  g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
  g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(count.has_value()));
  const std::string app_uri = "application://" + desktop_id;
  // A null destination broadcasts the signal. The floating a{sv} is consumed by "@a{sv}".
  g_dbus_connection_emit_signal(&connection, nullptr, "/LauncherEntry", "com.canonical.Unity.LauncherEntry",
                                "Update", g_variant_new("(s@a{sv})", app_uri.c_str(), g_variant_builder_end(&props)),
                                nullptr);
}

}  // namespace fw::linux_desktop
