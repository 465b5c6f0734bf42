#pragma once
// Every piece of state the app's handlers look up, registered in one place so that start-up and
// the tests that build the app by hand can't drift apart.
#include "fw/app.hpp"

namespace quorvane {

void register_app_state(fw::AppBuilder& builder);

}  // namespace quorvane
