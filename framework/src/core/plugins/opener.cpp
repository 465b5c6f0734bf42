// The system-opener add-on: hands URLs and paths to the desktop's default applications.
#include <algorithm>
#include <array>

#include "core/app_core.hpp"
#include "fw/command.hpp"
#include "fw/plugins.hpp"
#include "fw/url.hpp"

namespace fw {
namespace {

class OpenerPlugin final : public Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "opener"; }

  bool handle_command(const std::string& command, const CommandCall& call) override {
    if (command != "open_url") return false;
    auto target = command_string_arg(call, "open_url", "url");
    if (!target) {
      call.answer(target.error());
      return true;
    }
    const auto url = parse_url(*target);
    // Pages may only hand over addresses that open in a browser, a mail or a phone application.
    if (!url || !opens_in_default_app(*url)) {
      call.answer(make_error("Not allowed to open url " + *target));
      return true;
    }
    if (auto opened = open_external(call.app(), url->href()); !opened) {
      call.answer(opened.error());
      return true;
    }
    call.answer(Json(nullptr));
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin() { return std::make_unique<OpenerPlugin>(); }

bool opens_in_default_app(const Url& url) {
  constexpr std::array<std::string_view, 4> schemes{"http", "https", "mailto", "tel"};
  return std::find(schemes.begin(), schemes.end(), url.scheme()) != schemes.end();
}

Status open_external(const AppRef& app, std::string target) {
  auto& core = app.core();
  if (!core.has_opener) return make_error("the opener plugin is not registered");
  return core.backend().open_external(target);
}

}  // namespace fw
