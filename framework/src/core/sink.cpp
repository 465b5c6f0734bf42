/*
 * Implements the backend's event sink. For each native id it looks up the registry record and
 * passes the event to the hook, listener or run callback kept there. Each hook and callback is
 * copied before it is called, so it may remove its own record or replace itself without destroying
 * the function that is running. Events for ids the registry no longer knows are dropped, or
 * answered with a fixed default.
 */
#include "core/sink.hpp"

#include "fw/assets.hpp"

namespace fw::detail {

void CoreSink::window_event(backend::WindowId window, const WindowEvent& event) {
  const auto* record = m_core.registry.window(window);
  if (record == nullptr) return;
  const Window handle(m_core.ref(), record->label, record->id);
  // Copied: a listener may add listeners' state or close windows while we iterate.
  const auto listeners = m_core.window_listeners;
  for (const auto& listener : listeners) listener(handle, event);
  // The record is removed only after the listeners have run, so they can still look the window up
  // while handling Destroyed.
  if (event.kind == WindowEvent::Kind::Destroyed) m_core.registry.remove_window(window);
}

void CoreSink::run_event(const RunEvent& event) {
  if (!m_core.run_callback) return;
  // Copied so the callback may replace run_callback while it runs.
  const auto callback = m_core.run_callback;
  callback(m_core.ref(), event);
}

void CoreSink::reopen(bool has_visible_windows) {
  RunEvent event;
  event.kind = RunEvent::Kind::Reopen;
  event.has_visible_windows = has_visible_windows;
  run_event(event);
}

void CoreSink::exit_requested(int code) {
  RunEvent event;
  event.kind = RunEvent::Kind::ExitRequested;
  event.exit_code = code;
  run_event(event);
  // An exit request is never refused.
  m_core.backend().quit(code);
}

std::optional<View> CoreSink::view_handle(backend::ViewId id) {
  const auto* record = m_core.registry.view(id);
  if (record == nullptr) return std::nullopt;
  return View(m_core.ref(), record->label, record->window_label, record->id);
}

bool CoreSink::navigation(backend::ViewId view, const Url& url) {
  const auto* record = m_core.registry.view(view);
  // With no record or no hook, navigation is allowed (true); below, new windows default to Deny
  // and downloads to true.
  if (record == nullptr || !record->navigation_hook) return true;
  const auto hook = record->navigation_hook;  // the hook may close its own view
  return hook(url);
}

NewWindowResponse CoreSink::new_window(backend::ViewId view, const Url& url,
                                       const WindowFeatures& features) {
  const auto* record = m_core.registry.view(view);
  if (record == nullptr || !record->new_window_hook) return NewWindowResponse::Deny;
  const auto hook = record->new_window_hook;
  return hook(url, features);
}

void CoreSink::title_changed(backend::ViewId view, const std::string& title) {
  const auto* record = m_core.registry.view(view);
  if (record == nullptr || !record->title_hook) return;
  const auto hook = record->title_hook;
  // The record was found just above, so view_handle has a value here.
  hook(*view_handle(view), title);
}

bool CoreSink::download(backend::ViewId view, DownloadEvent& event) {
  const auto* record = m_core.registry.view(view);
  if (record == nullptr || !record->download_hook) return true;
  const auto hook = record->download_hook;
  return hook(*view_handle(view), event);
}

void CoreSink::view_event(backend::ViewId view, ViewEvent& event) {
  const auto* record = m_core.registry.view(view);
  if (record == nullptr || !record->view_event_hook) return;
  const auto hook = record->view_event_hook;
  hook(*view_handle(view), event);
}

void CoreSink::network_changed(bool available) {
  RunEvent event;
  event.kind = RunEvent::Kind::NetworkChanged;
  event.network_available = available;
  run_event(event);
}

void CoreSink::timer_fired(backend::TimerId timer) {
  // take_timer yields an empty step when the registry holds none for this id, and then nothing
  // runs.
  if (const auto step = m_core.registry.take_timer(timer)) step();
}

void CoreSink::page_call(backend::PageCall call, backend::PageReply reply) {
  dispatch_page_call(m_core, call, std::move(reply));
}

void CoreSink::tray_icon_event(const TrayIconEvent& event) {
  const auto* record = m_core.registry.tray(event.id);
  if (record == nullptr || !record->icon_hook) return;
  const auto hook = record->icon_hook;
  hook(m_core.ref(), event);
}

void CoreSink::tray_menu_event(const std::string& tray_id, const MenuEvent& event) {
  const auto* record = m_core.registry.tray(tray_id);
  if (record == nullptr || !record->menu_hook) return;
  const auto hook = record->menu_hook;
  hook(m_core.ref(), event);
}

void CoreSink::notification_clicked(const std::string& click) {
  RunEvent event;
  event.kind = RunEvent::Kind::NotificationClicked;
  event.notification_click = click;
  run_event(event);
}

void CoreSink::tray_host_changed(bool present) {
  RunEvent event;
  event.kind = RunEvent::Kind::TrayHostChanged;
  event.tray_host_present = present;
  run_event(event);
}

std::optional<ResolvedAsset> CoreSink::asset(std::string_view url_path) {
  // Looked up only in the context's embedded assets.
  return resolve_asset(m_core.context.embedded_assets, url_path);
}

}  // namespace fw::detail
