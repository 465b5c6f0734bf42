#pragma once
#include "fw/command.hpp"

namespace quorvane {

// The one receiver of every admitted page command. True for the names it takes.
bool dispatch_command(fw::CommandCall call);

}  // namespace quorvane
