/*
 * Keeps an in-memory model of a desktop behind two faces: the backend interface the core drives,
 * and the Platform interface a test drives to inspect state and inject events. Window, view, tray
 * and timer records live in maps that are touched only on the event loop's thread. Calls from any
 * other thread reach those maps through on_loop, which posts a task and blocks on its future.
 * Test-side injectors take the same route and forward to the core's EventSink. Notifications and
 * opened targets sit apart under their own mutex, and fault flags are atomics, so neither needs a
 * hop to the loop.
 */
#pragma once
// The in-memory platform: native objects are records, effects are remembered, and every
// operation runs on the loop thread like on a real desktop.
#include <array>
#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "fw_backend/backend.hpp"
#include "fw_test/headless.hpp"
#include "headless/event_loop.hpp"

namespace fw::headless {

class HeadlessBackend final : public backend::Backend, public Platform {
 public:
  HeadlessBackend();

  // ---- backend::Backend ----
  Status attach(backend::EventSink& sink, const AppContext& context) override;
  // The loop thread plays the desktop's main thread, so a core check for the main thread passes
  // only inside loop tasks.
  [[nodiscard]] bool is_main_thread() const override { return m_loop.is_loop_thread(); }
  bool post(std::function<void()> task) override { return m_loop.post(std::move(task)); }
  int run(std::function<void()> on_ready) override { return m_loop.run(on_ready); }
  void quit(int code) override;

  Status create_window(backend::WindowId id, const WindowBuilder& spec) override;
  Result<PhysicalSize> window_inner_size(backend::WindowId id) override;
  Result<double> window_scale_factor(backend::WindowId id) override;
  Status window_op(backend::WindowId id, backend::WindowOp op) override;
  Status set_badge(backend::WindowId id, std::optional<std::int64_t> count) override;
  Result<bool> window_visible(backend::WindowId id) override;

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

  // ---- Platform ----
  std::optional<WindowState> window(const std::string& label) override;
  std::optional<ViewState> view(const std::string& label) override;
  std::optional<TrayState> tray(const std::string& id) override;
  std::vector<backend::Notification> notifications() override;
  std::vector<std::string> opened() override;
  std::optional<int> exit_code() override;

  void resize(const std::string& window, PhysicalSize size) override;
  void change_scale(const std::string& window, double scale) override;
  void minimize(const std::string& window) override;
  bool request_close(const std::string& window) override;
  void reopen(bool has_visible_windows) override;
  void tray_event(const TrayIconEvent& event) override;
  void menu_click(const std::string& tray_id, const std::string& item_id) override;
  void set_title(const std::string& view, const std::string& title) override;
  bool navigate(const std::string& view, const std::string& url) override;
  NewWindowResponse new_window(const std::string& view, const std::string& url) override;
  std::filesystem::path download_requested(const std::string& view, const std::string& url,
                                           const std::filesystem::path& proposed) override;
  void download_finished(const std::string& view, const std::string& url,
                         const std::optional<std::filesystem::path>& path, bool success) override;
  std::future<Answer> call(const std::string& view, const std::string& name, const Json& args,
                           const std::optional<std::string>& page_url) override;
  std::future<Answer> call_text(const std::string& view, const std::string& name,
                                std::string args_text,
                                const std::optional<std::string>& page_url) override;
  bool view_event(const std::string& view, ViewEvent event) override;
  void set_activity(const std::string& view, ViewActivity activity) override;
  void network_changed(bool available) override;
  void notification_clicked(const std::string& click) override;
  void tray_host_changed(bool present) override;
  void advance_clock(std::chrono::milliseconds by) override;
  std::vector<std::chrono::milliseconds> timers() override;
  void fail(Fault op, bool on) override;
  void fail_menu_item(std::string item_id) override;
  void flush() override;

 private:
  // The window's state plus the ids of the views placed in it.
  struct WindowRecord {
    WindowState state;
    std::vector<backend::ViewId> views;
  };
  // The view's state plus the id of the window that holds it; the id stays 0 until it is set.
  struct ViewRecord {
    ViewState state;
    backend::WindowId window = 0;
  };

  [[nodiscard]] Status check(Fault op, std::string_view what) const;
  WindowRecord* find_window(backend::WindowId id);
  [[nodiscard]] std::optional<backend::WindowId> window_id(const std::string& label) const;
  ViewRecord* find_view(backend::ViewId id);
  // The label overload yields an id, not a record; callers use the id overload when they need the
  // record itself.
  std::optional<backend::ViewId> find_view(const std::string& label);
  void destroy_window(backend::WindowId id);

  // Runs fn on the loop thread and waits. Record reads fall back to the caller's thread when
  // the loop is not running (nothing else touches the records then); events are dropped.
  template <class F>
  auto on_loop(F fn, bool run_here_when_stopped) -> std::optional<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    // On the loop thread the function runs inline, because posting and then waiting would leave
    // the loop blocked on its own queue.
    if (m_loop.is_loop_thread()) return fn();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    // The task owns the only reference, so a task dropped unrun breaks the promise.
    if (m_loop.post([promise = std::move(promise), fn]() mutable { promise->set_value(fn()); })) {
      // If the posted task is destroyed without running, the promise it owns breaks and get throws
      // future_error.
      try {
        return future.get();
      } catch (const std::future_error&) {
        // the loop ended before the task ran
      }
    }
    // Reads pass true and run on the caller's thread once the loop is gone; event injectors pass
    // false and get nullopt, so the event is dropped.
    if (run_here_when_stopped) return fn();
    return std::nullopt;
  }
  template <class F>
  auto read(F fn) -> std::invoke_result_t<F&> {
    // The optional always holds a value here: with run_here_when_stopped set, every path either
    // returns the posted result or runs fn on this thread.
    return *on_loop(std::move(fn), true);
  }

  EventLoop m_loop;
  backend::EventSink* m_sink = nullptr;
  // One flag per Fault, indexed by its enumerator. ViewActivity must stay the highest enumerator,
  // or at() in fail throws for the ones past it.
  std::array<std::atomic<bool>, static_cast<std::size_t>(Fault::ViewActivity) + 1> m_faults{};

  // Loop thread only.
  std::map<backend::WindowId, WindowRecord> m_windows;
  std::map<backend::ViewId, ViewRecord> m_views;
  std::map<std::string, TrayState> m_trays;
  std::optional<int> m_exit_code;
  // Virtual time, starting at zero and moved only by advance_clock; real time never affects it.
  std::chrono::milliseconds m_now{0};
  // Due times are absolute on the virtual clock, not delays.
  std::map<backend::TimerId, std::chrono::milliseconds> m_timers;  // id -> due time
  // Set by fail_menu_item on the loop thread.
  std::string m_failing_menu_item;

  // Desktop services may be called from any thread.
  std::mutex m_services_mutex;
  // Appended and copied only while m_services_mutex is held.
  std::vector<backend::Notification> m_notifications;
  std::vector<std::string> m_opened;
};

}  // namespace fw::headless
