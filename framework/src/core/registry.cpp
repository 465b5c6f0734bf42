/*
 * Keeps the application's windows, views, trays and timer steps in ordered maps keyed by id, and
 * label lookups scan those maps. Each window lists its view ids while the view map holds the
 * records, so adding or removing views or windows updates both. Timers are one-shot entries:
 * taking a timer removes it.
 */
#include "core/registry.hpp"

#include <algorithm>

namespace fw::detail {

WindowRecord* Registry::window(backend::WindowId id) {
  const auto it = m_windows.find(id);
  return it == m_windows.end() ? nullptr : &it->second;
}

// A linear scan in id order, so among duplicate labels the first match wins.
WindowRecord* Registry::window_by_label(std::string_view label) {
  for (auto& [id, record] : m_windows) {
    if (record.label == label) return &record;
  }
  return nullptr;
}

void Registry::add_window(WindowRecord record) {
  const auto id = record.id;
  // emplace leaves an existing record in place when the id is already present.
  m_windows.emplace(id, std::move(record));
}

void Registry::remove_window(backend::WindowId id) {
  const auto it = m_windows.find(id);
  if (it == m_windows.end()) return;
  // Views are found through the window's own list, so a view missing from that list is not
  // removed.
  for (const auto view : it->second.views) m_views.erase(view);
  m_windows.erase(it);
}

ViewRecord* Registry::view(backend::ViewId id) {
  const auto it = m_views.find(id);
  return it == m_views.end() ? nullptr : &it->second;
}

ViewRecord* Registry::view_in_window(backend::WindowId window, std::string_view label) {
  auto* w = this->window(window);
  if (w == nullptr) return nullptr;
  for (const auto id : w->views) {
    auto* v = view(id);
    if (v != nullptr && v->label == label) return v;
  }
  return nullptr;
}

ViewRecord* Registry::view_by_label(std::string_view label) {
  for (auto& [id, w] : m_windows) {
    if (auto* v = view_in_window(id, label)) return v;
  }
  return nullptr;
}

void Registry::add_view(ViewRecord record) {
  // A view whose window is unknown is stored but listed nowhere, so label searches never find it.
  if (auto* w = window(record.window)) w->views.push_back(record.id);
  const auto id = record.id;
  m_views.emplace(id, std::move(record));
}

void Registry::remove_view(backend::ViewId id) {
  const auto it = m_views.find(id);
  if (it == m_views.end()) return;
  if (auto* w = window(it->second.window)) std::erase(w->views, id);
  m_views.erase(it);
}

TrayRecord* Registry::tray(std::string_view id) {
  const auto it = m_trays.find(id);
  return it == m_trays.end() ? nullptr : &it->second;
}

void Registry::add_tray(TrayRecord record) {
  auto id = record.id;
  m_trays.emplace(std::move(id), std::move(record));
}

void Registry::add_timer(backend::TimerId id, std::function<void()> step) {
  m_timers.emplace(id, std::move(step));
}

std::function<void()> Registry::take_timer(backend::TimerId id) {
  const auto it = m_timers.find(id);
  // Unknown ids, including ones already taken, give an empty function.
  if (it == m_timers.end()) return {};
  auto step = std::move(it->second);
  m_timers.erase(it);
  return step;
}

// m_last_id is kept, so ids handed out after clearing stay distinct from earlier ones.
void Registry::clear() {
  m_windows.clear();
  m_views.clear();
  m_trays.clear();
  m_timers.clear();
}

}  // namespace fw::detail
