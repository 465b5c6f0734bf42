// A copy of an app on the GTK backend with the single-instance plugin, keyed by
// $FW_PEER_IDENTIFIER, started by the tests as a real process. It shows a window `main`
// (hidden with --hidden). As the running copy it brings the window forward when a later copy
// starts, and exits with 0 when that copy was given --exit. As a later copy it hands over and
// ends with 0 while it is built; if the build returns instead, it exits 3.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "fw/app.hpp"
#include "fw/context.hpp"
#include "fw/plugins.hpp"
#include "fw/window.hpp"

namespace {

bool has(const std::vector<std::string>& args, const std::string& flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

void on_second_start(const fw::AppRef& app, std::vector<std::string> args, std::string /*cwd*/) {
  if (has(args, "--exit")) {
    fw::exit_app(app, 0);
    return;
  }
  if (const auto window = fw::find_window(app, "main")) {
    (void)fw::show_window(*window);
    (void)fw::focus_window(*window);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* identifier = std::getenv("FW_PEER_IDENTIFIER");
  if (identifier == nullptr) return 2;
  const std::vector<std::string> args(argv, argv + argc);
  auto builder = fw::new_app_builder();
  fw::register_plugin(builder, fw::single_instance_plugin(on_second_start));
  fw::set_setup_hook(builder,
                     [hidden = has(args, "--hidden")](const fw::AppRef& app) -> fw::Status {
                       fw::WindowBuilder spec;
                       spec.label = "main";
                       spec.title = "peer";
                       spec.visible = !hidden;
                       auto window = fw::build_window(app, spec);
                       if (!window) return window.error();
                       return {};
                     });
  fw::AppContext context;
  context.app_config.identifier = identifier;
  auto app = fw::build_app(std::move(builder), std::move(context));
  if (!app) {
    std::cerr << app.error().message << std::endl;
    return 3;
  }
  fw::run_app(std::move(*app), {});
}
