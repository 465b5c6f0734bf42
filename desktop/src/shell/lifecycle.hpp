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

// Steps 1 to 9 of start-up: the builder with its add-ons, state and handlers.
fw::AppBuilder make_app_builder();
// Builds the context on `context_builder_thread`, with 8 MiB of stack; aborts if it can't start.
fw::AppContext build_context_on_own_thread(fw::AssetTable assets);
// "Quorvane failed to start: " and the reason on standard error, then abort.
[[noreturn]] void fail_start(const fw::Error& error);

}  // namespace quorvane
