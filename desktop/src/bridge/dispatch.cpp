#include "bridge/dispatch.hpp"

#include <string>

#include "bridge/immediate_commands.hpp"
#include "bridge/open_link.hpp"
#include "bridge/set_links.hpp"

namespace quorvane {

bool dispatch_command(fw::CommandCall call) {
  const std::string& name = call.name();
  if (name == "notify") {
    notify_command(call);
  } else if (name == "set_unread") {
    set_unread_command(call);
  } else if (name == "print_page") {
    print_page_command(call);
  } else if (name == "set_links") {
    fw::spawn_task([call] { set_links_command(call); });
  } else if (name == "open_link") {
    fw::spawn_task([call] { open_link_command(call); });
  } else if (name == "rail_action") {
    fw::spawn_task([call] { rail_action_command(call); });
  } else {
    return false;
  }
  return true;
}

}  // namespace quorvane
