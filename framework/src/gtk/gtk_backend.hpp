/*
 * Declares GtkBackend, returned unattached by create_backend and fw_gtk_create_backend. It owns
 * its windows and views by id, one shared web context, the running timers and the optional desktop
 * services; most of these stay empty until attach succeeds. m_sink is handed to windows, views,
 * timers and desktop callbacks, so the destructor's clearing of it reaches every copy.
 */
#pragma once
// The Linux backend: GTK windows holding WebKitGTK views, driven on the GTK main thread.
#include <map>
#include <memory>
#include <optional>

#include "fw_backend/backend.hpp"
#include "gtk/main_loop.hpp"
#include "gtk/memory_guard.hpp"
#include "gtk/native_view.hpp"
#include "gtk/native_window.hpp"
#include "gtk/signal.hpp"
#include "gtk/timeout_source.hpp"
#include "gtk/web_context.hpp"
#include "linux/desktop_services.hpp"

namespace fw::gtk {

class GtkBackend final : public backend::Backend {
 public:
  GtkBackend() = default;
  ~GtkBackend() override;

  Status attach(backend::EventSink& sink, const AppContext& context) override;
  [[nodiscard]] bool is_main_thread() const override;
  bool post(std::function<void()> task) override;
  int run(std::function<void()> on_ready) override;
  void quit(int code) override;

  Status create_window(backend::WindowId id, const WindowBuilder& spec) override;
  Result<PhysicalSize> window_inner_size(backend::WindowId id) override;
  Result<double> window_scale_factor(backend::WindowId id) override;
  Status window_op(backend::WindowId id, backend::WindowOp op) override;
  Status set_badge(backend::WindowId id, std::optional<std::int64_t> count) override;
  Result<bool> window_visible(backend::WindowId id) override;
  void begin_activation(const backend::StartupNotice& notice) override;
  void end_activation(const backend::StartupNotice& notice) override;

  Status create_view(backend::WindowId window, const backend::ViewSpec& spec) override;
  Status view_op(backend::ViewId id, backend::ViewOp op) override;
  Status set_view_bounds(backend::ViewId id, LogicalRect bounds) override;
  Status load_url(backend::ViewId id, const std::string& url) override;
  Status eval_script(backend::ViewId id, const std::string& script) override;
  void view_activity(backend::ViewId id, ActivityAnswer answer) override;
  void start_timer(backend::TimerId id, std::chrono::milliseconds delay) override;
  void cancel_timer(backend::TimerId id) override;

  Status create_menu_item(const MenuItem& item) override;
  Status create_tray(const backend::TraySpec& spec) override;
  Status set_tray_menu(const std::string& id, const Menu& menu) override;
  Status set_tray_tooltip(const std::string& id, const std::string& tooltip) override;
  Status set_tray_menu_on_left_click(const std::string& id, bool enabled) override;
  Status show_notification(const backend::Notification& notification) override;
  Status open_external(const std::string& target) override;

  // For tests: the native widgets behind the ids.
  [[nodiscard]] NativeWindow* native_window(backend::WindowId id) const;
  [[nodiscard]] NativeView* native_view(backend::ViewId id) const;

 private:
  static void on_download_started(WebKitWebContext* context, WebKitDownload* download,
                                  GtkBackend* self);
  static void on_network_changed(GNetworkMonitor* monitor, gboolean available, GtkBackend* self);
  // Removes a window and its views; run from a task posted when the window reports it closed.
  void close_window(backend::WindowId id);
  // Called from the desktop services' click callback while the sink is set.
  void notification_clicked(const std::string& click, const std::string& token);

  MainLoop m_loop;
  // Null until attach and again once the destructor starts; copies read it at call time, never
  // keep the sink itself.
  SinkHandle m_sink = std::make_shared<backend::EventSink*>(nullptr);
  // Empty until attach; create_view relies on it being set.
  std::optional<WebContext> m_web;
  std::shared_ptr<detail::ZoomLevels> m_zoom;  // of the views with a tab's tools
  Connection m_downloads;
  Connection m_network;
  // One source per id, removed when it fires or is cancelled.
  std::map<backend::TimerId, TimeoutSource> m_timers;
  std::map<backend::WindowId, std::unique_ptr<NativeWindow>> m_windows;
  std::map<backend::ViewId, std::unique_ptr<NativeView>> m_views;
  // At most one startup notice waiting for the next Show or Focus.
  std::optional<backend::StartupNotice> m_pending_activation;
  // Null before attach; tray, badge, notification and open_external calls then return "not
  // available".
  std::unique_ptr<linux_desktop::DesktopServices> m_desktop;
  // Made in attach with the web process memory ceiling and check constants.
  std::optional<MemoryGuard> m_memory_guard;
};

}  // namespace fw::gtk
