#pragma once
// The application's managed state. A lock is held only to read or replace a value.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/link.hpp"
#include "fw/timer.hpp"

namespace quorvane {

inline constexpr const char* kMainWindow = "main";
inline constexpr const char* kRailView = "rail";
inline constexpr const char* kSiteView = "quorva";
inline constexpr const char* kMainTray = "main";

struct Links {
  std::mutex mutex;
  std::vector<Link> links;
};

struct Active {
  explicit Active(std::string initial) : label(std::move(initial)) {}
  std::mutex mutex;
  std::string label;
};

// The unread count last shown in the tooltip, the strip and on the launcher; none before the
// first set_unread. Kept so a reloaded strip can be drawn again, and so the launcher can be told
// again (`dock_refresh`) for a dock that started after it was sent.
struct Unread {
  std::mutex mutex;
  std::optional<std::uint32_t> count;
  fw::Timer dock_refresh;
};

// Whether a panel shows the tray icon (assumed until the desktop says otherwise), and whether the
// window is hidden, so that only the tray icon brings it back.
struct TrayHost {
  std::mutex mutex;
  bool present = true;
  bool window_hidden = false;
};

}  // namespace quorvane
