#pragma once
// The windows, views and trays of one application, with their hooks. Touched only on the main
// thread and therefore without locks: a handler that reaches it from a worker is a bug that
// the thread sanitizer reports.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fw/tray.hpp"
#include "fw/window.hpp"
#include "fw_backend/backend.hpp"

namespace fw::detail {

struct ViewRecord {
  backend::ViewId id = 0;
  std::string label;
  backend::WindowId window = 0;
  std::string window_label;
  NavigationHook navigation_hook;
  NewWindowHook new_window_hook;
  TitleHook title_hook;
  DownloadHook download_hook;
  ViewEventHook view_event_hook;
};

struct WindowRecord {
  backend::WindowId id = 0;
  std::string label;
  std::vector<backend::ViewId> views;  // creation order
};

struct TrayRecord {
  std::string id;
  TrayMenuHook menu_hook;
  TrayIconHook icon_hook;
};

class Registry {
 public:
  std::uint64_t next_id() { return ++m_last_id; }

  WindowRecord* window(backend::WindowId id);
  WindowRecord* window_by_label(std::string_view label);
  [[nodiscard]] const std::map<backend::WindowId, WindowRecord>& windows() const { return m_windows; }
  void add_window(WindowRecord record);
  // Removes the window and every view it holds.
  void remove_window(backend::WindowId id);

  ViewRecord* view(backend::ViewId id);
  ViewRecord* view_in_window(backend::WindowId window, std::string_view label);
  // The first view with this label, searching windows in creation order.
  ViewRecord* view_by_label(std::string_view label);
  void add_view(ViewRecord record);
  void remove_view(backend::ViewId id);

  TrayRecord* tray(std::string_view id);
  void add_tray(TrayRecord record);

  void add_timer(backend::TimerId id, std::function<void()> step);
  // The timer's step, now forgotten; empty when it was cancelled or has run.
  std::function<void()> take_timer(backend::TimerId id);

  void clear();

 private:
  std::uint64_t m_last_id = 0;
  std::map<backend::WindowId, WindowRecord> m_windows;  // ids grow, so this is creation order
  std::map<backend::ViewId, ViewRecord> m_views;
  std::map<std::string, TrayRecord, std::less<>> m_trays;
  std::map<backend::TimerId, std::function<void()>> m_timers;
};

}  // namespace fw::detail
