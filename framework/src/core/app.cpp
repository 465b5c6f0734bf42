// Building, running and tearing down an application.
#include <cstdlib>
#include <iostream>

#include "core/app_core.hpp"
#include "core/sink.hpp"
#include "fw/app.hpp"
#include "fw/context.hpp"
#include "fw/plugin_lookup.hpp"
#include "fw/plugins.hpp"

namespace fw {

namespace detail {

AppCore::AppCore() = default;
AppCore::~AppCore() = default;

// Empties each member in place rather than destroying the core, so other AppRef holders still
// reach a valid object. Afterwards find_plugin returns null, and there is no handler or callback
// left to call.
void AppCore::release_handlers() {
  registry.clear();
  command_handler = nullptr;
  setup_hook = nullptr;
  window_listeners.clear();
  run_callback = nullptr;
  plugins.clear();
}

}  // namespace detail

AppBuilder::AppBuilder() : m_parts(std::make_unique<Parts>()) {}
AppBuilder::~AppBuilder() = default;
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;

AppBuilder new_app_builder() { return AppBuilder(); }

// Plugins keep their registration order. build_app prepares and starts them in that order, and
// find_plugin returns the first one with a matching name.
void register_plugin(AppBuilder& builder, std::unique_ptr<Plugin> plugin) {
  builder.parts().plugins.push_back(std::move(plugin));
}

// A later call replaces the handler, so only one is kept; window listeners, by contrast,
// accumulate.
void set_command_handler(AppBuilder& builder, CommandHandler handler) {
  builder.parts().command_handler = std::move(handler);
}

void set_setup_hook(AppBuilder& builder, SetupHook hook) {
  builder.parts().setup_hook = std::move(hook);
}

void add_window_event_listener(AppBuilder& builder, WindowEventListener listener) {
  builder.parts().window_listeners.push_back(std::move(listener));
}

// Moves everything out of the builder into a fresh core, prepares the plugins, creates and
// attaches the backend, then starts the plugins, returning the first error it meets. Before the
// App exists, a failure just drops the core; after that, the App's destructor stops the loop and
// releases the handlers.
Result<App> build_app(AppBuilder&& builder, AppContext&& context) {
  auto core = std::make_shared<detail::AppCore>();
  auto& parts = builder.parts();
  core->context = std::move(context);
  core->state = std::move(parts.state);
  core->command_handler = std::move(parts.command_handler);
  core->setup_hook = std::move(parts.setup_hook);
  core->window_listeners = std::move(parts.window_listeners);
  core->plugins = std::move(parts.plugins);
  for (const auto& plugin : core->plugins) {
    // The || keeps a flag true once any plugin with that name has been seen, wherever it sits in
    // the list.
    core->has_notifications = core->has_notifications || plugin->name() == "notifications";
    core->has_opener = core->has_opener || plugin->name() == "opener";
  }

  // Before the platform: a single-instance hand-over ends a second copy here, with no
  // display, toolkit or bus of its own.
  for (const auto& plugin : core->plugins) {
    if (auto prepared = plugin->prepare(core->context); !prepared) return prepared.error();
  }

  core->sink = std::make_unique<detail::CoreSink>(*core);
  auto backend = backend::create_backend();
  if (!backend) return backend.error();
  core->backend_ptr = std::move(*backend);
  App app(core->ref());  // from here on, the App's destructor cleans up on failure
  if (auto attached = core->backend().attach(*core->sink, core->context); !attached) {
    return attached.error();
  }
  for (const auto& plugin : core->plugins) {
    if (auto started = plugin->start(app.handle()); !started) return started.error();
  }
  return app;
}

App::~App() {
  if (!m_ref.valid()) return;
  auto& core = m_ref.core();
  // The loop is stopped first because release_handlers requires a stopped loop; the exit code
  // passed is 0.
  detail::stop_loop(m_ref, 0);
  core.release_handlers();
}

namespace detail {

// On the main thread the backend quits at once. From another thread the quit is posted to the
// backend, and the result of the post is ignored.
void stop_loop(const AppRef& app, int code) {
  auto& core = app.core();
  if (core.is_main_thread()) {
    core.backend().quit(code);
    return;
  }
  auto* backend = &core.backend();
  (void)backend->post([backend, code] { backend->quit(code); });
}

int run_loop(App& app, RunEventCallback callback,
             std::function<void(const Status&)> on_setup_done) {
  auto ref = app.handle();
  auto& core = ref.core();
  core.run_callback = std::move(callback);
  const int code = core.backend().run([&] {
    Status status;
    if (core.setup_hook) {
      // A copy is called so the callable stays alive even if the member is reset while it runs;
      // the run callback is copied the same way.
      const auto hook = core.setup_hook;
      status = hook(ref);
    }
    // Without on_setup_done a failed setup aborts the process. With it, the Ready event is skipped
    // and the failure is handed on.
    if (!status && !on_setup_done) {
      std::cerr << "error while running setup hook: " << status.error().message << std::endl;
      std::abort();
    }
    if (status && core.run_callback) {
      const auto run_callback = core.run_callback;
      run_callback(ref, RunEvent{RunEvent::Kind::Ready, false, 0});
    }
    if (on_setup_done) on_setup_done(status);
  });
  if (core.run_callback) {
    const auto run_callback = core.run_callback;
    run_callback(ref, RunEvent{RunEvent::Kind::Exit, false, code});
  }
  return code;
}

}  // namespace detail

void run_app(App&& app, RunEventCallback callback) {
  int code = 0;
  {
    // std::exit does not destroy local objects, so the App lives in this inner scope and is torn
    // down before exit is called.
    App owned(std::move(app));
    code = detail::run_loop(owned, std::move(callback), nullptr);
  }  // windows, hooks and plugins go before the process ends
  std::exit(code);
}

void exit_app(const AppRef& app, int code) {
  auto& core = app.core();
  auto* sink = core.sink.get();
  // Raised like the platform's own request, so the run callback sees ExitRequested then Exit.
  if (core.is_main_thread()) {
    sink->exit_requested(code);
    return;
  }
  (void)core.backend().post([sink, code] { sink->exit_requested(code); });
}

const AppContext& app_context(const AppRef& app) { return app.core().context; }

}  // namespace fw

namespace fw {

Plugin* find_plugin(const AppRef& app, std::string_view name) {
  for (const auto& plugin : app.core().plugins) {
    if (plugin->name() == name) return plugin.get();
  }
  return nullptr;
}

}  // namespace fw
