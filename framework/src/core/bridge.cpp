// The command bridge: every page call is admitted, parsed, routed and answered exactly once.
#include <memory>

#include "core/app_core.hpp"
#include "core/call_data.hpp"
#include "core/page_args.hpp"
#include "core/sink.hpp"
#include "fw/acl.hpp"
#include "fw/assets.hpp"
#include "fw/plugins.hpp"

namespace fw::detail {
namespace {

bool route(AppCore& core, const CommandCall& call) {
  const auto& name = call.name();
  const auto slash = name.find('/');
  if (slash == std::string::npos) {
    if (!core.command_handler) return false;
    const auto handler = core.command_handler;
    return handler(call);
  }
  const auto plugin_name = std::string_view(name).substr(0, slash);
  for (const auto& plugin : core.plugins) {
    if (plugin->name() == plugin_name) return plugin->handle_command(name.substr(slash + 1), call);
  }
  return false;
}

}  // namespace

// Cheap checks first: a refused call is answered the same whatever its arguments hold, and its
// arguments are never parsed. The ACL also bounds the name that later answers quote.
void dispatch_page_call(AppCore& core, const backend::PageCall& call, backend::PageReply reply) {
  const auto* view = core.registry.view(call.view);
  if (view == nullptr) {
    reply(make_error("Command " + call.name + " came from a view that no longer exists"));
    return;
  }
  const auto origin = call.local ? acl::Origin::local_page() : acl::Origin::remote(call.page_url);
  if (auto admitted = acl::admit(core.context.command_grants, call.name, view->label,
                                 view->window_label, origin);
      !admitted) {
    reply(admitted.error());
    return;
  }
  if (auto sized = check_args_size(call.name, call.args_json); !sized) {
    reply(sized.error());
    return;
  }
  auto args = parse_page_args(call.name, call.args_json);
  if (!args) {
    reply(args.error());
    return;
  }
  const CommandCall command(std::make_shared<CallData>(call.name, std::move(*args), core.ref(),
                                                       view->label, view->window_label, view->id,
                                                       std::move(reply)));
  if (!route(core, command)) command.answer(make_error("Command " + call.name + " not found"));
}

}  // namespace fw::detail
