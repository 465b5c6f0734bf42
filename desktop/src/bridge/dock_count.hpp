#pragma once
// The unread count on the launcher. A dock or panel that starts later hears of the count only
// when it is sent, so a count above 0 is sent again every minute while it stays on show.
#include <chrono>
#include <cstdint>

#include "fw/app.hpp"

namespace quorvane {

inline constexpr std::chrono::minutes kDockRefresh{1};

// Shows `count` on the launcher now (0 clears it) and starts the minute over.
void show_dock_count(const fw::AppRef& app, std::uint32_t count);

}  // namespace quorvane
