#pragma once
// The core's side of the backend seam: native events reach the registry's hooks, the window
// listeners, the run callback and the command bridge here, always on the main thread.
#include "core/app_core.hpp"
#include "fw_backend/backend.hpp"

namespace fw::detail {

class CoreSink final : public backend::EventSink {
 public:
  explicit CoreSink(AppCore& core) : m_core(core) {}

  void window_event(backend::WindowId window, const WindowEvent& event) override;
  void reopen(bool has_visible_windows) override;
  void exit_requested(int code) override;
  bool navigation(backend::ViewId view, const Url& url) override;
  NewWindowResponse new_window(backend::ViewId view, const Url& url,
                               const WindowFeatures& features) override;
  void title_changed(backend::ViewId view, const std::string& title) override;
  bool download(backend::ViewId view, DownloadEvent& event) override;
  void view_event(backend::ViewId view, ViewEvent& event) override;
  void network_changed(bool available) override;
  void timer_fired(backend::TimerId timer) override;
  void page_call(backend::PageCall call, backend::PageReply reply) override;
  void tray_icon_event(const TrayIconEvent& event) override;
  void tray_menu_event(const std::string& tray_id, const MenuEvent& event) override;
  void notification_clicked(const std::string& click) override;
  void tray_host_changed(bool present) override;
  std::optional<ResolvedAsset> asset(std::string_view url_path) override;

 private:
  void run_event(const RunEvent& event);
  [[nodiscard]] std::optional<View> view_handle(backend::ViewId id);

  AppCore& m_core;
};

// The command bridge: parse, admit, route, and answer exactly once.
void dispatch_page_call(AppCore& core, const backend::PageCall& call, backend::PageReply reply);

}  // namespace fw::detail
