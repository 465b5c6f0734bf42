// The same page in the framework: one window, one child view, on the GTK backend. Ends at the
// page's load event (the page sets its title to "loaded"), or with PERF_HOLD=1 prints "loaded"
// and stays up for a memory reading.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fw/app.hpp"
#include "fw/command.hpp"
#include "fw/context.hpp"
#include "fw/remote_pattern.hpp"
#include "fw/window.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s URL\n", argv[0]);
    return 2;
  }
  const auto url = fw::parse_url(argv[1]);
  if (!url) return 2;
  const char* hold = std::getenv("PERF_HOLD");
  const bool holding = hold != nullptr && std::strcmp(hold, "1") == 0;

  fw::AppContext context;
  context.app_config.product_name = "PerfApp";
  context.app_config.identifier = "perf.example.app";
  // The round-trip page's command, granted to the page it is served from.
  auto pattern = fw::acl::parse_remote_capability_url_pattern(url->origin() + "/*");
  if (!pattern) return 2;
  context.command_grants.allowed["ping"].push_back(
      fw::acl::Grant{std::move(pattern).value(), {"page"}, {}});
  auto builder = fw::new_app_builder();
  fw::set_command_handler(builder, [](const fw::CommandCall& call) {
    if (call.name() != "ping") return false;
    call.answer(fw::Answer(fw::Json(nullptr)));
    return true;
  });
  fw::set_setup_hook(builder, [&](const fw::AppRef& app) -> fw::Status {
    fw::WindowBuilder spec;
    spec.label = "main";
    spec.title = "perf";
    spec.inner_size = {800, 600};
    auto window = fw::build_window(app, spec);
    if (!window) return window.error();
    auto view = fw::new_view_builder("page", fw::ViewContent::external(*url));
    fw::set_title_hook(view, [app, holding](const fw::View&, const std::string& title) {
      if (title.starts_with("rt ")) {
        std::puts(title.c_str());
        fw::exit_app(app, 0);
        return;
      }
      if (title != "loaded") return;
      if (holding) {
        std::puts("loaded");
        std::fflush(stdout);
      } else {
        fw::exit_app(app, 0);
      }
    });
    auto added = fw::add_child_view(*window, std::move(view), {0, 0}, {800, 600});
    if (!added) return added.error();
    return {};
  });
  auto app = fw::build_app(std::move(builder), std::move(context));
  if (!app) {
    std::fprintf(stderr, "perf app failed to start: %s\n", app.error().message.c_str());
    return 1;
  }
  fw::run_app(std::move(*app), {});
}
