/*
 * Keeps windows, views and tray icons as plain records, so the core can be driven with no display.
 * Most calls first ask check, which fails the call when that operation's fault flag is set, then
 * edit the records in m_windows, m_views and m_trays by id; each view is also listed in its
 * window's views in creation order. Answers a page would give later, such as activity and an ended
 * process, are posted to the event loop so they arrive after the call returns. The readers at the
 * end give tests copies of the records.
 */
#include "headless/headless_backend.hpp"

#include <algorithm>
#include <cmath>

#include "fw/assets.hpp"
#include "fw/url.hpp"

namespace fw::headless {
namespace {

// Read by each create_window, so windows made before a change keep the scale they were made with.
std::atomic<double> g_default_scale{1.0};

std::uint32_t to_physical(double logical, double scale) {
  // Negative products clamp to 0 and the rest round to nearest: 800 logical at scale 1.25 gives
  // 1000, and 0.5 at scale 1 gives 1, since lround rounds halves away from zero.
  return static_cast<std::uint32_t>(std::lround(std::max(0.0, logical * scale)));
}

Error no_window(backend::WindowId id) { return make_error("no window " + std::to_string(id)); }
Error no_view(backend::ViewId id) { return make_error("no view " + std::to_string(id)); }
Error no_tray(const std::string& id) { return make_error("no tray icon " + id); }

}  // namespace

void set_default_scale_factor(double scale) { g_default_scale.store(scale); }

HeadlessBackend::HeadlessBackend() = default;

Status HeadlessBackend::check(Fault op, std::string_view what) const {
  // at() checks the index, so a Fault with no slot in m_faults throws instead of reading past the
  // table.
  if (m_faults.at(static_cast<std::size_t>(op)).load()) {
    return make_error("headless platform: " + std::string(what) + " failed");
  }
  return {};
}

HeadlessBackend::WindowRecord* HeadlessBackend::find_window(backend::WindowId id) {
  const auto it = m_windows.find(id);
  return it == m_windows.end() ? nullptr : &it->second;
}

std::optional<backend::WindowId> HeadlessBackend::window_id(const std::string& label) const {
  // A linear scan; when two windows share a label, the first one iterated wins.
  for (const auto& [id, w] : m_windows) {
    if (w.state.label == label) return id;
  }
  return std::nullopt;
}

HeadlessBackend::ViewRecord* HeadlessBackend::find_view(backend::ViewId id) {
  const auto it = m_views.find(id);
  return it == m_views.end() ? nullptr : &it->second;
}

std::optional<backend::ViewId> HeadlessBackend::find_view(const std::string& label) {
  // Walks the windows' view lists rather than m_views, so a view is found by label only while some
  // window lists it.
  for (const auto& [wid, w] : m_windows) {
    for (const auto id : w.views) {
      if (m_views.at(id).state.label == label) return id;
    }
  }
  return std::nullopt;
}

void HeadlessBackend::destroy_window(backend::WindowId id) {
  const auto it = m_windows.find(id);
  if (it == m_windows.end()) return;
  // A window's views go with it, so no view record is left naming a window that no longer exists.
  for (const auto view : it->second.views) m_views.erase(view);
  m_windows.erase(it);
}

// ---- backend::Backend ----

Status HeadlessBackend::attach(backend::EventSink& sink, const AppContext& /*context*/) {
  m_sink = &sink;
  return {};
}

void HeadlessBackend::quit(int code) {
  // exit_code keeps the first code, while the loop's run returns the code of the last quit, since
  // EventLoop::quit overwrites it each time.
  if (!m_exit_code) m_exit_code = code;
  m_loop.quit(code);
}

Status HeadlessBackend::create_window(backend::WindowId id, const WindowBuilder& spec) {
  if (auto s = check(Fault::CreateWindow, "create_window"); !s) return s;
  const double scale = g_default_scale.load();
  WindowRecord record;
  record.state.label = spec.label;
  record.state.title = spec.title;
  record.state.scale_factor = scale;
  // Only the inner size is scaled; 400×300 at scale 2 becomes 800×600, while min_inner_size is
  // stored as given.
  record.state.inner_size = {to_physical(spec.inner_size.width, scale),
                             to_physical(spec.inner_size.height, scale)};
  record.state.min_inner_size = spec.min_inner_size;
  record.state.visible = spec.visible;
  record.state.quit_shortcut = spec.quit_shortcut;
  // emplace leaves an existing record for this id in place, and the call still succeeds.
  m_windows.emplace(id, std::move(record));
  return {};
}

Result<PhysicalSize> HeadlessBackend::window_inner_size(backend::WindowId id) {
  if (auto s = check(Fault::WindowSize, "window_inner_size"); !s) return s.error();
  const auto* w = find_window(id);
  if (w == nullptr) return no_window(id);
  return w->state.inner_size;
}

Result<double> HeadlessBackend::window_scale_factor(backend::WindowId id) {
  if (auto s = check(Fault::ScaleFactor, "window_scale_factor"); !s) return s.error();
  const auto* w = find_window(id);
  if (w == nullptr) return no_window(id);
  return w->state.scale_factor;
}

Status HeadlessBackend::window_op(backend::WindowId id, backend::WindowOp op) {
  if (auto s = check(Fault::WindowOp, "window_op"); !s) return s;
  auto* w = find_window(id);
  if (w == nullptr) return no_window(id);
  switch (op) {
    case backend::WindowOp::Show: w->state.visible = true; break;
    case backend::WindowOp::Hide:
      w->state.visible = false;
      w->state.focused = false;
      break;
    case backend::WindowOp::Focus:
      // Focus is exclusive across all windows: every window loses it before this one gains it.
      for (auto& [other, record] : m_windows) record.state.focused = false;
      w->state.focused = true;
      break;
    case backend::WindowOp::Unminimize: w->state.minimized = false; break;
    case backend::WindowOp::Minimize:
      // A minimized window still counts as shown but never as focused; Unminimize clears only the
      // flag and neither shows nor focuses it.
      w->state.visible = true;
      w->state.minimized = true;
      w->state.focused = false;
      break;
  }
  return {};
}

Status HeadlessBackend::set_badge(backend::WindowId id, std::optional<std::int64_t> count) {
  if (auto s = check(Fault::Badge, "set_badge"); !s) return s;
  auto* w = find_window(id);
  if (w == nullptr) return no_window(id);
  w->state.badge = count;
  // Counts every call, including ones that repeat the same count or clear it with nullopt.
  ++w->state.badge_sends;
  return {};
}

Result<bool> HeadlessBackend::window_visible(backend::WindowId id) {
  // No fault flag covers this read; only an unknown id makes it fail.
  const auto* w = find_window(id);
  if (w == nullptr) return no_window(id);
  return w->state.visible;
}

Status HeadlessBackend::create_view(backend::WindowId window, const backend::ViewSpec& spec) {
  if (auto s = check(Fault::CreateView, "create_view"); !s) return s;
  auto* w = find_window(window);
  if (w == nullptr) return no_window(window);
  ViewRecord record;
  record.window = window;
  auto& v = record.state;
  v.label = spec.label;
  v.window_label = spec.window_label;
  v.url = spec.url;
  v.bounds = spec.bounds;
  v.init_scripts = spec.init_scripts;
  v.drop_handler = spec.drop_handler;
  v.tab_tools = spec.tab_tools;
  v.has_navigation_hook = spec.has_navigation_hook;
  v.has_new_window_hook = spec.has_new_window_hook;
  v.has_title_hook = spec.has_title_hook;
  v.has_download_hook = spec.has_download_hook;
  // Listed under the spec's id, not an id derived from the window, and in its window's list in
  // creation order.
  w->views.push_back(spec.id);
  m_views.emplace(spec.id, std::move(record));
  return {};
}

Status HeadlessBackend::view_op(backend::ViewId id, backend::ViewOp op) {
  if (auto s = check(Fault::ViewOp, "view_op"); !s) return s;
  auto* v = find_view(id);
  if (v == nullptr) return no_view(id);
  switch (op) {
    case backend::ViewOp::Show: v->state.visible = true; break;
    case backend::ViewOp::Hide:
      v->state.visible = false;
      v->state.focused = false;
      break;
    case backend::ViewOp::Focus:
      // Focus among views is per window: only views of the same window lose it.
      for (const auto other : m_windows.at(v->window).views) m_views.at(other).state.focused = false;
      v->state.focused = true;
      break;
    case backend::ViewOp::Print: ++v->state.print_requests; break;
    case backend::ViewOp::Reload:
      ++v->state.reloads;
      // A reload, like a new load, drops any error page.
      v->state.error_page.reset();
      break;
    case backend::ViewOp::EndProcess:
      ++v->state.ended_processes;
      // As the engine does, once the process is gone.
      post([this, id] {
        // Only the id is captured, so a view closed before this task runs is looked up again and
        // skipped.
        if (find_view(id) == nullptr) return;
        ViewEvent ended = ProcessEnded{ProcessEnd::Killed};
        m_sink->view_event(id, ended);
      });
      break;
    case backend::ViewOp::Close:
      // Removed from its window's list as well as from m_views, since label lookups walk those
      // lists.
      std::erase(m_windows.at(v->window).views, id);
      m_views.erase(id);
      break;
  }
  return {};
}

Status HeadlessBackend::set_view_bounds(backend::ViewId id, LogicalRect bounds) {
  if (auto s = check(Fault::SetBounds, "set_view_bounds"); !s) return s;
  auto* v = find_view(id);
  if (v == nullptr) return no_view(id);
  v->state.bounds = bounds;
  return {};
}

Status HeadlessBackend::load_url(backend::ViewId id, const std::string& url) {
  if (auto s = check(Fault::LoadUrl, "load_url"); !s) return s;
  auto* v = find_view(id);
  if (v == nullptr) return no_view(id);
  v->state.url = url;
  // url holds only the latest address; loads keeps every one in order, repeats included.
  v->state.loads.push_back(url);
  v->state.error_page.reset();
  return {};
}

Status HeadlessBackend::eval_script(backend::ViewId id, const std::string& script) {
  if (auto s = check(Fault::EvalScript, "eval_script"); !s) return s;
  auto* v = find_view(id);
  if (v == nullptr) return no_view(id);
  v->state.scripts.push_back(script);
  return {};
}

void HeadlessBackend::view_activity(backend::ViewId id, ActivityAnswer answer) {
  // Answered from the loop's queue, as a page answers after the call returned.
  (void)m_loop.post([this, id, answer = std::move(answer)] {
    if (auto s = check(Fault::ViewActivity, "view_activity"); !s) return answer(s.error());
    const auto* v = find_view(id);
    if (v == nullptr) return answer(no_view(id));
    answer(v->state.activity);
  });
}

void HeadlessBackend::start_timer(backend::TimerId id, std::chrono::milliseconds delay) {
  // Stored as a due time from m_now; a negative delay is due at once, and starting an id again
  // replaces its due time.
  m_timers[id] = m_now + std::max(delay, std::chrono::milliseconds(0));
}

void HeadlessBackend::cancel_timer(backend::TimerId id) {
  m_timers.erase(id);
}

Status HeadlessBackend::create_menu_item(const MenuItem& item) {
  // A named item fails on its own before the general fault is asked; with no name set, no item is
  // singled out.
  if (!m_failing_menu_item.empty() && item.id == m_failing_menu_item) {
    return make_error("headless platform: create_menu_item " + item.id + " failed");
  }
  return check(Fault::CreateMenuItem, "create_menu_item");
}

Status HeadlessBackend::create_tray(const backend::TraySpec& spec) {
  if (auto s = check(Fault::CreateTray, "create_tray"); !s) return s;
  // Assignment replaces any tray already under this id.
  m_trays[spec.id] = TrayState{spec.id, spec.tooltip, spec.menu_on_left_click, spec.menu, spec.icon};
  return {};
}

Status HeadlessBackend::set_tray_menu(const std::string& id, const Menu& menu) {
  if (auto s = check(Fault::SetTrayMenu, "set_tray_menu"); !s) return s;
  const auto it = m_trays.find(id);
  if (it == m_trays.end()) return no_tray(id);
  it->second.menu = menu;
  return {};
}

Status HeadlessBackend::set_tray_tooltip(const std::string& id, const std::string& tooltip) {
  if (auto s = check(Fault::SetTooltip, "set_tray_tooltip"); !s) return s;
  const auto it = m_trays.find(id);
  if (it == m_trays.end()) return no_tray(id);
  it->second.tooltip = tooltip;
  return {};
}

Status HeadlessBackend::set_tray_menu_on_left_click(const std::string& id, bool enabled) {
  // No fault flag covers this call; only an unknown tray id fails it.
  const auto it = m_trays.find(id);
  if (it == m_trays.end()) return no_tray(id);
  it->second.menu_on_left_click = enabled;
  return {};
}

Status HeadlessBackend::show_notification(const backend::Notification& notification) {
  if (auto s = check(Fault::Notification, "show_notification"); !s) return s;
  // Both service lists are written and read under m_services_mutex, and their readers return
  // copies.
  const std::lock_guard lock(m_services_mutex);
  m_notifications.push_back(notification);
  return {};
}

Status HeadlessBackend::open_external(const std::string& target) {
  if (auto s = check(Fault::OpenExternal, "open_external"); !s) return s;
  const std::lock_guard lock(m_services_mutex);
  m_opened.push_back(target);
  return {};
}

// ---- Platform: records ----

std::optional<WindowState> HeadlessBackend::window(const std::string& label) {
  return read([this, label]() -> std::optional<WindowState> {
    const auto wid = window_id(label);
    if (!wid) return std::nullopt;
    const auto& w = m_windows.at(*wid);
    auto state = w.state;
    // The copy lists its window's view states in creation order, so the returned state holds no
    // references into the records.
    for (const auto id : w.views) state.views.push_back(m_views.at(id).state);
    return state;
  });
}

std::optional<ViewState> HeadlessBackend::view(const std::string& label) {
  return read([this, label]() -> std::optional<ViewState> {
    const auto id = find_view(label);
    if (!id) return std::nullopt;
    // Returns a copy, so later backend calls don't change what the caller holds.
    return m_views.at(*id).state;
  });
}

std::optional<TrayState> HeadlessBackend::tray(const std::string& id) {
  return read([this, id]() -> std::optional<TrayState> {
    const auto it = m_trays.find(id);
    if (it == m_trays.end()) return std::nullopt;
    return it->second;
  });
}

std::vector<backend::Notification> HeadlessBackend::notifications() {
  const std::lock_guard lock(m_services_mutex);
  return m_notifications;
}

std::vector<std::string> HeadlessBackend::opened() {
  const std::lock_guard lock(m_services_mutex);
  return m_opened;
}

std::optional<int> HeadlessBackend::exit_code() {
  return read([this] { return m_exit_code; });
}

}  // namespace fw::headless
