#pragma once
// The application's two pieces of managed state. A lock is held only to read or replace a value.
#include <mutex>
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

}  // namespace quorvane
