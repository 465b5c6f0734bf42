/*
 * Prepares the app before the event loop starts and answers application-wide events.
 * make_app_builder registers the plugins, the app state, the command handler, the setup hook and
 * the window-event listener. main then builds the context on a dedicated thread with an 8 MiB
 * stack, waits for it, and runs the app with run_event_handler. Every start-up failure prints to
 * standard error and aborts.
 */
#include "shell/lifecycle.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/app_state.hpp"
#include "app/layout.hpp"
#include "app/link_rest.hpp"
#include "app/notification_click.hpp"
#include "app/recovery.hpp"
#include "app/state.hpp"
#include "bridge/dispatch.hpp"
#include "bridge/open_link.hpp"
#include "bridge/view_recovery.hpp"
#include "config/generated_context.hpp"
#include "fw/plugins.hpp"
#include "shell/setup.hpp"
#include "shell/tray_host.hpp"
#include "shell/window_events.hpp"

namespace quorvane {

// Each kind is tested on its own, and kinds not named here do nothing.
void run_event_handler(const fw::AppRef& app, const fw::RunEvent& event) {
  // Exit requests are never refused.
  if (event.kind == fw::RunEvent::Kind::Reopen) show_main_window_with_its_view(app);
  // The availability flag goes through as it came; network_changed acts only when it is true.
  if (event.kind == fw::RunEvent::Kind::NetworkChanged) {
    network_changed(app, event.network_available);
  }
  if (event.kind == fw::RunEvent::Kind::NotificationClicked) {
    notification_click_handler(app, event.notification_click);
  }
  if (event.kind == fw::RunEvent::Kind::TrayHostChanged) tray_host_changed(app, event.tray_host_present);
}

// The arguments and working directory are taken but not read; a second start only brings the
// window forward.
void second_instance_callback(const fw::AppRef& app, std::vector<std::string> /*args*/,
                              std::string /*cwd*/) {
  // What the second copy passed, --hidden included, is deliberately ignored.
  show_main_window_with_its_view(app);
}

fw::AppBuilder make_app_builder() {
  auto builder = fw::new_app_builder();
  fw::register_plugin(builder, fw::single_instance_plugin(second_instance_callback));
  fw::register_plugin(builder, fw::notification_plugin());
  fw::register_plugin(builder, fw::opener_plugin());
  // A login start passes --hidden, which setup reads to make the window without showing it.
  fw::register_plugin(builder, fw::autostart_plugin({fw::LauncherKind::LaunchAgent, {"--hidden"}, std::nullopt}));
  register_app_state(builder);
  fw::set_command_handler(builder, dispatch_command);
  fw::set_setup_hook(builder, setup_app);
  fw::add_window_event_listener(builder, window_event_handler);
  return builder;
}

namespace {

// 8 × 1024 × 1024 = 8,388,608 bytes, used as the builder thread's stack size.
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Lives on the caller's stack and reaches the thread by pointer; it stays valid because the caller
// joins before returning.
struct ContextJob {
  fw::AssetTable assets;
  std::optional<fw::AppContext> context;
};

void* context_builder_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  // The context is set only after the build has run, so after the join it is filled.
  job->context.emplace(build_generated_context(job->assets));
  return nullptr;
}

[[noreturn]] void thread_failure(int code) {
  std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(code));
  std::abort();
}

// Owns a pthread attribute object for the life of one thread start.
class ThreadAttributes {
 public:
  // A failed init aborts at once, so the destructor only ever runs on an initialised attribute
  // object.
  ThreadAttributes() {
    if (const int rc = pthread_attr_init(&m_attr); rc != 0) thread_failure(rc);
  }
  ~ThreadAttributes() { pthread_attr_destroy(&m_attr); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  ThreadAttributes(ThreadAttributes&&) = delete;
  ThreadAttributes& operator=(ThreadAttributes&&) = delete;
  pthread_attr_t* get() { return &m_attr; }

 private:
  pthread_attr_t m_attr{};
};

}  // namespace

void fail_start(const fw::Error& error) {
  std::fprintf(stderr, "Quorvane failed to start: %s\n", error.message.c_str());
  std::abort();
}

fw::AppContext build_context_on_own_thread(fw::AssetTable assets) {
  // The asset table goes into the job for the thread to read.
  ContextJob job{assets, std::nullopt};
  ThreadAttributes attributes;
  if (const int rc = pthread_attr_setstacksize(attributes.get(), kContextStackBytes); rc != 0) {
    thread_failure(rc);
  }
  pthread_t thread{};
  if (const int rc = pthread_create(&thread, attributes.get(), context_builder_thread, &job);
      rc != 0) {
    thread_failure(rc);
  }
  // The caller blocks here until the build ends; a build that aborts ends the process before this
  // returns.
  pthread_join(thread, nullptr);
  // Moves the context out of the job, which is left with an empty-state context that is not read
  // again.
  return std::move(*job.context);
}

}  // namespace quorvane
