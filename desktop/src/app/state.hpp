#pragma once
// The application's managed state. A lock is held only to read or replace a value.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/link.hpp"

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
// first set_unread. Kept so a reloaded strip can be drawn again.
struct Unread {
  std::mutex mutex;
  std::optional<std::uint32_t> count;
};

}  // namespace quorvane
