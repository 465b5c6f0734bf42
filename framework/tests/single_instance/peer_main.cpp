// A copy of an app with the single-instance plugin, keyed by $FW_PEER_IDENTIFIER. When a
// running copy answers, the plugin ends this process with 0 while the app is built; if the
// build returns instead, no copy took the hand-over and this exits 3.
#include <cstdlib>
#include <iostream>

#include "fw/app.hpp"
#include "fw/context.hpp"
#include "fw/plugins.hpp"

int main() {
  const char* identifier = std::getenv("FW_PEER_IDENTIFIER");
  if (identifier == nullptr) return 2;
  auto builder = fw::new_app_builder();
  fw::register_plugin(builder, fw::single_instance_plugin([](const fw::AppRef&, std::vector<std::string>, std::string) {}));
  fw::AppContext context;
  context.app_config.identifier = identifier;
  auto app = fw::build_app(std::move(builder), std::move(context));
  std::cout << (app ? "no running copy took the hand-over" : app.error().message) << std::endl;
  return 3;
}
