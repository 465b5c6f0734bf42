// Quorvane: start-up. Everything the user sees is made later, by the setup hook.
#include "config/embedded_assets.hpp"
#include "fw/app.hpp"
#include "fw/context.hpp"
#include "shell/lifecycle.hpp"

int main() {
  auto builder = quorvane::make_app_builder();
  auto context = quorvane::build_context_on_own_thread(quorvane::embedded_asset_table());
  auto app = fw::build_app(std::move(builder), std::move(context));
  if (!app) quorvane::fail_start(app.error());
  fw::run_app(std::move(*app), quorvane::run_event_handler);
}
