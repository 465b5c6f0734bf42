#pragma once
// The seam between the framework's core and a platform backend. The core keeps the registry of
// windows, views and trays (labels, ids, hooks) and the command bridge; a backend only drives
// native objects by id and reports native events to the EventSink. Every method here except
// is_main_thread, post and run is called on the main thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fw/command.hpp"
#include "fw/context.hpp"
#include "fw/pinned.hpp"
#include "fw/result.hpp"
#include "fw/tray.hpp"
#include "fw/window.hpp"

namespace fw::backend {

using WindowId = std::uint64_t;
using ViewId = std::uint64_t;
using TimerId = std::uint64_t;

struct ViewSpec {
  ViewId id = 0;
  std::string label;
  std::string window_label;
  std::string url;  // built-in pages already turned into asset_url(path)
  std::vector<InitScript> init_scripts;  // the plugins' page scripts first, then the builder's
  bool drop_handler = true;
  bool has_navigation_hook = false;
  bool has_new_window_hook = false;
  bool has_title_hook = false;
  bool has_download_hook = false;
  LogicalRect bounds;
  std::optional<TabTools> tab_tools;
};

struct TraySpec {
  std::string id;
  std::optional<Image> icon;
  std::string tooltip;
  bool menu_on_left_click = true;
  std::optional<Menu> menu;
};

struct Notification {
  std::string app_name;
  std::string app_id;
  std::string title;
  std::string body;
  // What a click on the notification asks for; handed back by notification_clicked. Empty: the
  // notification offers no click.
  std::string click{};
};

// Minimize maps a hidden window minimised, so it sits in the taskbar.
enum class WindowOp { Show, Hide, Focus, Unminimize, Minimize };

// The launcher's start-up feedback of a later start that was handed over to this copy.
struct StartupNotice {
  std::string startup_id;        // X11 startup notification ($DESKTOP_STARTUP_ID)
  std::string activation_token;  // Wayland activation ($XDG_ACTIVATION_TOKEN)
  [[nodiscard]] bool empty() const { return startup_id.empty() && activation_token.empty(); }
  bool operator==(const StartupNotice&) const = default;
};
enum class ViewOp { Show, Hide, Focus, Close, Print, Reload, EndProcess };

// A page's command as the page sent it; the core checks and routes it.
struct PageCall {
  ViewId view = 0;
  std::string name;
  std::string args_json;  // "{}" when the page passed nothing
  bool local = false;     // the calling frame's document is served under the asset scheme
  std::string page_url;   // the calling frame's document URL
};
using PageReply = std::function<void(const Answer&)>;

class EventSink : Pinned {
 public:
  EventSink() = default;
  virtual ~EventSink() = default;

  virtual void window_event(WindowId window, const WindowEvent& event) = 0;
  virtual void reopen(bool has_visible_windows) = 0;
  virtual void exit_requested(int code) = 0;
  virtual bool navigation(ViewId view, const Url& url) = 0;
  virtual NewWindowResponse new_window(ViewId view, const Url& url, const WindowFeatures& f) = 0;
  virtual void title_changed(ViewId view, const std::string& title) = 0;
  virtual bool download(ViewId view, DownloadEvent& event) = 0;
  // A load or process event of the view; for LoadFailed the hook may set an error page.
  virtual void view_event(ViewId view, ViewEvent& event) = 0;
  virtual void network_changed(bool available) = 0;
  virtual void timer_fired(TimerId timer) = 0;
  virtual void page_call(PageCall call, PageReply reply) = 0;
  virtual void tray_icon_event(const TrayIconEvent& event) = 0;
  virtual void tray_menu_event(const std::string& tray_id, const MenuEvent& event) = 0;
  // The user clicked one of this app's notifications; `click` is the one it was shown with.
  virtual void notification_clicked(const std::string& click) { (void)click; }
  // Whether a tray host (a panel that shows tray icons) runs; sent when first known and on change.
  virtual void tray_host_changed(bool present) { (void)present; }
  // For the built-in page scheme.
  virtual std::optional<ResolvedAsset> asset(std::string_view url_path) = 0;
};

class Backend : Pinned {
 public:
  Backend() = default;
  virtual ~Backend() = default;

  // Called once by build_app, before anything else.
  virtual Status attach(EventSink& sink, const AppContext& context) = 0;

  // The loop. post() may be called from any thread; false once the loop has stopped.
  [[nodiscard]] virtual bool is_main_thread() const = 0;
  virtual bool post(std::function<void()> task) = 0;
  // Runs the loop on the calling thread, which becomes the main thread; on_ready runs first.
  virtual int run(std::function<void()> on_ready) = 0;
  virtual void quit(int code) = 0;

  virtual Status create_window(WindowId id, const WindowBuilder& spec) = 0;
  virtual Result<PhysicalSize> window_inner_size(WindowId id) = 0;
  virtual Result<double> window_scale_factor(WindowId id) = 0;
  virtual Status window_op(WindowId id, WindowOp op) = 0;
  virtual Status set_badge(WindowId id, std::optional<std::int64_t> count) = 0;
  virtual Result<bool> window_visible(WindowId id) = 0;
  // The next window shown or focused carries `notice`, which ends the launcher's feedback and
  // lets that window take the focus. A notice nobody took yet is completed first.
  virtual void begin_activation(const StartupNotice& notice) { (void)notice; }
  // Completes `notice` if no window took it, so the launcher stops waiting.
  virtual void end_activation(const StartupNotice& notice) { (void)notice; }

  virtual Status create_view(WindowId window, const ViewSpec& spec) = 0;
  virtual Status view_op(ViewId id, ViewOp op) = 0;
  virtual Status set_view_bounds(ViewId id, LogicalRect bounds) = 0;
  virtual Status load_url(ViewId id, const std::string& url) = 0;
  virtual Status eval_script(ViewId id, const std::string& script) = 0;
  // `answer` runs once on the main thread, after this call has returned.
  virtual void view_activity(ViewId id, ActivityAnswer answer) = 0;

  // timer_fired(id) once `delay` has passed, unless cancelled first; ids are never reused.
  virtual void start_timer(TimerId id, std::chrono::milliseconds delay) = 0;
  virtual void cancel_timer(TimerId id) = 0;

  virtual Status create_menu_item(const MenuItem& item) = 0;
  virtual Status create_tray(const TraySpec& spec) = 0;
  virtual Status set_tray_menu(const std::string& id, const Menu& menu) = 0;
  virtual Status set_tray_tooltip(const std::string& id, const std::string& tooltip) = 0;
  virtual Status set_tray_menu_on_left_click(const std::string& id, bool enabled) = 0;

  // Desktop services; these may be called from any thread and never block.
  virtual Status show_notification(const Notification& notification) = 0;
  virtual Status open_external(const std::string& target) = 0;
};

// Defined by each backend library; an executable links exactly one backend. Fails only where
// the backend is a module that cannot be loaded.
Result<std::unique_ptr<Backend>> create_backend();

}  // namespace fw::backend
