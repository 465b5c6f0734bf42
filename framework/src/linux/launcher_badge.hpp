#pragma once
// The count badge on docks and launchers that follow com.canonical.Unity.LauncherEntry.
#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>

namespace fw::linux_desktop {

// Broadcasts Update for "application://<desktop id>"; no count hides the badge.
void send_launcher_update(GDBusConnection& connection, const std::string& desktop_id,
                          std::optional<std::int64_t> count);

}  // namespace fw::linux_desktop
