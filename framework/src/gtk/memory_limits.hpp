#pragma once
// The engine's memory-pressure settings give caches back early; a page whose process keeps
// growing is ended by our own guard (the view reports ProcessEnded) long before it takes the
// machine.
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstddef>

namespace fw::gtk {

// In MiB, as the engine takes them.
inline constexpr unsigned kWebProcessLimitMiB = 1024;
inline constexpr unsigned kNetworkProcessLimitMiB = 512;
// Resident memory past which a web process is ended: 1.2 times the limit, 1229 MiB, still under
// 1.5 GiB after a second's growth of a page that allocates fast. The engine's own kill stays off:
// this WebKit sometimes leaves a process it says it killed running, or ends it without telling
// the view, which then stays blank instead of loading again.
inline constexpr std::size_t kWebProcessCeilingBytes =
    (std::size_t{kWebProcessLimitMiB} << 20) * 6 / 5;
inline constexpr std::chrono::milliseconds kWebProcessCeilingCheck{1000};

// For the network processes started after the call; call it before the first website data
// manager is made.
void limit_network_process_memory();
// A context whose web processes run under the limit above, with the document browser's caches.
WebKitWebContext* new_limited_web_context(WebKitWebsiteDataManager* data);

}  // namespace fw::gtk
