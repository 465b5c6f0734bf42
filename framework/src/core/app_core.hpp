#pragma once
// The application behind every AppRef: the backend, the context, managed state, handlers,
// plugins and the registry. Private to the framework and its backends.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "core/registry.hpp"
#include "fw/app.hpp"
#include "fw/context.hpp"
#include "fw/pinned.hpp"
#include "fw/plugins.hpp"
#include "fw_backend/backend.hpp"

namespace fw {

struct AppBuilder::Parts {
  std::vector<std::unique_ptr<Plugin>> plugins;
  std::map<std::type_index, std::shared_ptr<void>> state;
  CommandHandler command_handler;
  SetupHook setup_hook;
  std::vector<WindowEventListener> window_listeners;
};

namespace detail {

class CoreSink;

class AppCore : public std::enable_shared_from_this<AppCore>, Pinned {
 public:
  AppCore();
  ~AppCore();

  [[nodiscard]] AppRef ref() { return AppRef(shared_from_this()); }
  [[nodiscard]] backend::Backend& backend() const { return *backend_ptr; }
  [[nodiscard]] bool is_main_thread() const { return backend_ptr->is_main_thread(); }

  // Breaks the cycles that hooks holding an AppRef make; the loop must have stopped.
  void release_handlers();

  AppContext context;
  // Written only while building; read-only afterwards, from any thread.
  std::map<std::type_index, std::shared_ptr<void>> state;
  std::vector<std::unique_ptr<Plugin>> plugins;
  bool has_notifications = false;
  bool has_opener = false;
  std::atomic<std::uint64_t> last_timer_id{0};

  // Main thread only.
  CommandHandler command_handler;
  SetupHook setup_hook;
  std::vector<WindowEventListener> window_listeners;
  RunEventCallback run_callback;
  Registry registry;

  std::unique_ptr<CoreSink> sink;
  std::unique_ptr<backend::Backend> backend_ptr;  // destroyed before the sink it reports to
};

// Runs the loop on the calling thread. The setup result goes to on_setup_done when given;
// without it a failed setup aborts the process. Returns the loop's exit code.
int run_loop(App& app, RunEventCallback callback,
             std::function<void(const Status&)> on_setup_done);

// Asks a running loop to end with `code`; a no-op when it is not running.
void stop_loop(const AppRef& app, int code);

}  // namespace detail
}  // namespace fw
