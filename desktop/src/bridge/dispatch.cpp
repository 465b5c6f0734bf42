#include "bridge/dispatch.hpp"

#include <string>

#include "bridge/immediate_commands.hpp"

namespace quorvane {

bool dispatch_command(fw::CommandCall call) {
  const std::string& name = call.name();
  if (name == "notify") {
    notify_command(call);
  } else if (name == "set_unread") {
    set_unread_command(call);
  } else if (name == "print_page") {
    print_page_command(call);
  } else {
    return false;
  }
  return true;
}

}  // namespace quorvane
