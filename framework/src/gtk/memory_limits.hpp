#pragma once
// The engine's memory-pressure settings: caches are given back early, and a page whose process
// keeps growing is ended (the view reports ProcessEnded with ProcessEnd::MemoryLimit) long
// before it takes the machine.
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstddef>

namespace fw::gtk {

// In MiB, as the engine takes them.
inline constexpr unsigned kWebProcessLimitMiB = 1024;
inline constexpr double kWebProcessKillAt = 1.2;  // of the limit: 1229 MiB, under 1.5 GiB
inline constexpr unsigned kNetworkProcessLimitMiB = 512;
// Resident memory past which a web process is ended whatever the engine does: still under
// 1.5 GiB after a second's growth of a page that allocates fast.
inline constexpr std::size_t kWebProcessCeilingBytes = std::size_t{1280} << 20;
inline constexpr std::chrono::milliseconds kWebProcessCeilingCheck{1000};

// For the network processes started after the call; call it before the first website data
// manager is made.
void limit_network_process_memory();
// A context whose web processes run under the limit above, with the document browser's caches.
WebKitWebContext* new_limited_web_context(WebKitWebsiteDataManager* data);

}  // namespace fw::gtk
