#pragma once
// The in-memory backend's test surface. The platform runs its loop on its own thread; every
// query and event below is posted to that thread and waits, so handlers run where they would on
// a real desktop. Sizes are physical pixels plus a scale factor, as on a real desktop.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fw/app.hpp"
#include "fw/command.hpp"
#include "fw/tray.hpp"
#include "fw/window.hpp"
#include "fw_backend/backend.hpp"

namespace fw::headless {

struct ViewState {
  std::string label;
  std::string window_label;
  std::string url;                 // current page
  std::vector<std::string> loads;  // every URL loaded after creation, in order
  int reloads = 0;
  int ended_processes = 0;  // end_view_process; each raises ProcessEnded (Killed) next
  // What the hooks showed in place of the engine's error page at the last failed load, or in
  // place of the last committed answer; none once a load starts or commits without one.
  std::optional<std::string> error_page;
  LogicalRect bounds;
  bool visible = true;
  bool focused = false;
  std::vector<std::string> scripts;  // run_script, in order
  std::vector<InitScript> init_scripts;
  bool drop_handler = true;
  bool has_navigation_hook = false;
  bool has_new_window_hook = false;
  bool has_title_hook = false;
  bool has_download_hook = false;
  std::optional<TabTools> tab_tools;
  int print_requests = 0;
  ViewActivity activity;  // what ask_view_activity answers; set_activity changes it
};

struct WindowState {
  std::string label;
  std::string title;
  PhysicalSize inner_size;
  double scale_factor = 1;
  std::optional<LogicalSize> min_inner_size;
  bool visible = true;
  bool quit_shortcut = false;
  bool minimized = false;
  bool focused = false;
  std::optional<std::int64_t> badge;
  int badge_sends = 0;  // every set_badge, also of the count on show
  std::vector<ViewState> views;  // in creation order
};

struct TrayState {
  std::string id;
  std::string tooltip;
  bool menu_on_left_click = true;
  std::optional<Menu> menu;
  std::optional<Image> icon;
};

// Platform operations that tests can make fail.
enum class Fault {
  CreateWindow, WindowSize, ScaleFactor, WindowOp, CreateView, ViewOp, SetBounds, LoadUrl,
  EvalScript, CreateMenuItem, CreateTray, SetTrayMenu, SetTooltip, Badge, Notification,
  OpenExternal,
  ViewActivity
};

// Settings for windows made after the call (a new display, in effect). Default scale 1.
void set_default_scale_factor(double scale);

class Platform {
 public:
  virtual ~Platform() = default;
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  Platform(Platform&&) = delete;
  Platform& operator=(Platform&&) = delete;

  // ---- what happened ----
  virtual std::optional<WindowState> window(const std::string& label) = 0;
  virtual std::optional<ViewState> view(const std::string& label) = 0;
  virtual std::optional<TrayState> tray(const std::string& id) = 0;
  virtual std::vector<backend::Notification> notifications() = 0;
  virtual std::vector<std::string> opened() = 0;  // targets handed to the system opener
  virtual std::optional<int> exit_code() = 0;     // set by exit_app

  // ---- events a desktop would raise ----
  virtual void resize(const std::string& window, PhysicalSize size) = 0;
  virtual void change_scale(const std::string& window, double scale) = 0;
  virtual void minimize(const std::string& window) = 0;
  virtual bool request_close(const std::string& window) = 0;  // true: the window closed
  virtual void reopen(bool has_visible_windows) = 0;
  virtual void tray_event(const TrayIconEvent& event) = 0;
  virtual void menu_click(const std::string& tray_id, const std::string& item_id) = 0;
  virtual void set_title(const std::string& view, const std::string& title) = 0;
  // A navigation of the view's page; if the policy allows it, the view loads the URL.
  virtual bool navigate(const std::string& view, const std::string& url) = 0;
  virtual NewWindowResponse new_window(const std::string& view, const std::string& url) = 0;
  // Returns the destination the hooks settled on.
  virtual std::filesystem::path download_requested(const std::string& view, const std::string& url,
                                                   const std::filesystem::path& proposed) = 0;
  virtual void download_finished(const std::string& view, const std::string& url,
                                 const std::optional<std::filesystem::path>& path,
                                 bool success) = 0;
  // A load or process event of the view, as the engine would raise it; false without the view.
  virtual bool view_event(const std::string& view, ViewEvent event) = 0;
  // The page starts or stops playing sound, or the user types into or clears its form.
  virtual void set_activity(const std::string& view, ViewActivity activity) = 0;
  virtual void network_changed(bool available) = 0;
  // The user clicked a notification shown with `click`.
  virtual void notification_clicked(const std::string& click) = 0;
  virtual void tray_host_changed(bool present) = 0;
  // A page command from the view's current page (or from `page_url` when given; a URL under
  // the asset scheme counts as local). The future settles when the call is answered.
  virtual std::future<Answer> call(const std::string& view, const std::string& name,
                                   const Json& args,
                                   const std::optional<std::string>& page_url = std::nullopt) = 0;
  // The same with the arguments as the page's raw text, which need not be valid JSON.
  virtual std::future<Answer> call_text(
      const std::string& view, const std::string& name, std::string args_text,
      const std::optional<std::string>& page_url = std::nullopt) = 0;

  // ---- time: a clock of its own that only tests move ----
  // Runs every timer that falls due within `by`, in order of its due time.
  virtual void advance_clock(std::chrono::milliseconds by) = 0;
  // The time left on each pending timer, soonest first.
  virtual std::vector<std::chrono::milliseconds> timers() = 0;

  // ---- faults ----
  virtual void fail(Fault op, bool on = true) = 0;
  // Makes only the menu item with this id fail to be made; empty: none.
  virtual void fail_menu_item(std::string item_id) = 0;

  // Waits until every operation posted to the loop so far has run.
  virtual void flush() = 0;
};

Platform& platform(const AppRef& app);

// Runs an App's loop on its own thread for a test.
class Runner {
 public:
  explicit Runner(App app);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;
  Runner(Runner&&) = delete;
  Runner& operator=(Runner&&) = delete;

  // Starts the loop and runs the ready sequence; returns the setup hook's status.
  Status start(RunEventCallback callback = {});
  [[nodiscard]] const AppRef& app() const;
  [[nodiscard]] Platform& platform() const;
  // Stops the loop (if running) and frees the App.
  void stop();

 private:
  std::optional<App> m_app;
  AppRef m_ref;
  std::thread m_thread;
};

}  // namespace fw::headless
