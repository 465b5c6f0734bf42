#pragma once
// The application: builder, managed state, handlers, the run loop and the shared task runtime.
#include <any>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "fw/result.hpp"

namespace fw {

namespace detail {
class AppCore;
}

class Window;
struct WindowEvent;
class CommandCall;
class Plugin;
struct AppContext;

// A reference to the running application: cheap to copy, safe to use from any thread.
class AppRef {
 public:
  AppRef() = default;
  explicit AppRef(std::shared_ptr<detail::AppCore> core) : m_core(std::move(core)) {}
  [[nodiscard]] detail::AppCore& core() const { return *m_core; }
  [[nodiscard]] bool valid() const { return m_core != nullptr; }
  bool operator==(const AppRef& other) const { return m_core == other.m_core; }

 private:
  std::shared_ptr<detail::AppCore> m_core;
};

// The fully qualified name of a type as the compiler spells it, e.g. "quorvane::Links".
template <class T>
constexpr std::string_view type_name() {
  std::string_view p = __PRETTY_FUNCTION__;
  const std::string_view marker = "T = ";
  const auto start = p.find(marker) + marker.size();
  const auto end = p.find_first_of(";]", start);
  return p.substr(start, end - start);
}

struct ReopenEvent {
  bool has_visible_windows = false;
};

struct RunEvent {
  enum class Kind {
    Ready,
    Reopen,
    ExitRequested,
    Exit,
    WindowEvent,
    MenuEvent,
    TrayEvent,
    Opened,
    Tick,
    NetworkChanged,
    NotificationClicked,
    TrayHostChanged
  };
  Kind kind = Kind::Ready;
  bool has_visible_windows = false;  // Reopen only
  int exit_code = 0;                  // ExitRequested and Exit
  bool network_available = false;     // NetworkChanged: the system has a usable network now
  std::string notification_click{};   // NotificationClicked: the click it was shown with
  bool tray_host_present = false;     // TrayHostChanged: a panel shows tray icons
};

using SetupHook = std::function<Status(const AppRef&)>;
using CommandHandler = std::function<bool(CommandCall)>;
using WindowEventListener = std::function<void(const Window&, const WindowEvent&)>;
using RunEventCallback = std::function<void(const AppRef&, const RunEvent&)>;

class AppBuilder {
 public:
  AppBuilder();
  ~AppBuilder();
  AppBuilder(AppBuilder&&) noexcept;
  AppBuilder& operator=(AppBuilder&&) noexcept;
  AppBuilder(const AppBuilder&) = delete;
  AppBuilder& operator=(const AppBuilder&) = delete;

  struct Parts;
  [[nodiscard]] Parts& parts() { return *m_parts; }

 private:
  std::unique_ptr<Parts> m_parts;
};

// The built application. It owns the run loop; destroying it stops the loop and frees every
// window, view, tray, hook and state value.
class App {
 public:
  explicit App(AppRef ref) : m_ref(std::move(ref)) {}
  ~App();
  App(App&&) noexcept = default;
  App& operator=(App&&) noexcept = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  [[nodiscard]] const AppRef& handle() const { return m_ref; }

 private:
  AppRef m_ref;
};

AppBuilder new_app_builder();
void register_plugin(AppBuilder& builder, std::unique_ptr<Plugin> plugin);
void set_command_handler(AppBuilder& builder, CommandHandler handler);
void set_setup_hook(AppBuilder& builder, SetupHook hook);
void add_window_event_listener(AppBuilder& builder, WindowEventListener listener);

namespace detail {
void register_state_any(AppBuilder& builder, std::type_index type, std::shared_ptr<void> value);
void* find_state(const AppRef& app, std::type_index type);
[[noreturn]] void state_missing(std::string_view type_name);
}  // namespace detail

// Managed state, keyed by its type. Register before build_app; look up from anywhere.
template <class T, class... Args>
void register_state(AppBuilder& builder, Args&&... args) {
  detail::register_state_any(builder, std::type_index(typeid(T)),
                             std::make_shared<T>(std::forward<Args>(args)...));
}

template <class T>
T& state_of(const AppRef& app) {
  void* p = detail::find_state(app, std::type_index(typeid(T)));
  if (p == nullptr) detail::state_missing(type_name<T>());
  return *static_cast<T*>(p);
}

// The registered value, or nullptr for a type that was never registered.
template <class T>
T* find_state_of(const AppRef& app) {
  return static_cast<T*>(detail::find_state(app, std::type_index(typeid(T))));
}

// Prepares the plugins, starts the platform (display, toolkit, bus), then starts the plugins, in
// registration order, and makes the event loop. A plugin may end the process while it is
// prepared, before the platform starts (single instance).
Result<App> build_app(AppBuilder&& builder, AppContext&& context);

// Runs the event loop on this thread until exit_app; then ends the process with that code.
// On the ready event: runs the setup hook (a failure aborts), then the callback.
[[noreturn]] void run_app(App&& app, RunEventCallback callback);

// Asks the loop to end; run_app then exits the process with `code`.
void exit_app(const AppRef& app, int code);

// The application's context (configuration, assets, access tables) as handed to build_app.
const AppContext& app_context(const AppRef& app);

// Runs `task` on the process-wide worker pool (started on first use). Never awaited.
void spawn_task(std::function<void()> task);

// Runs `step` on the main thread and returns once it has run; called on the main thread, runs it
// at once. The loop runs one step at a time, so the window and view operations of overlapping
// steps never interleave. Fails, with `step` unrun, when the loop is not running or stops first.
Status run_on_main_thread(const AppRef& app, std::function<void()> step);

}  // namespace fw
