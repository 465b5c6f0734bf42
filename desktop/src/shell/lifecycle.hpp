#pragma once
// Start-up and the application-wide events: the reopen event and a second start.
#include <string>
#include <vector>

#include "fw/app.hpp"
#include "fw/assets.hpp"
#include "fw/context.hpp"

namespace quorvane {

void run_event_handler(const fw::AppRef& app, const fw::RunEvent& event);
void second_instance_callback(const fw::AppRef& app, std::vector<std::string> args,
                              std::string cwd);

// The app as built before the platform starts: the single-instance, notification, opener and
// autostart add-ons (single instance first, so a second copy hands over before anything else),
// the link list and active-view state, the command handler, the setup hook and the window-event
// listener.
fw::AppBuilder make_app_builder();
// Builds the context on `context_builder_thread`, with 8 MiB of stack; aborts if it can't start.
fw::AppContext build_context_on_own_thread(fw::AssetTable assets);
// "Quorvane failed to start: " and the reason on standard error, then abort.
[[noreturn]] void fail_start(const fw::Error& error);

}  // namespace quorvane
