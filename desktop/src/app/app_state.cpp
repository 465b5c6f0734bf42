#include "app/app_state.hpp"

#include "app/link_rest.hpp"
#include "app/recovery.hpp"
#include "app/state.hpp"

namespace quorvane {

void register_app_state(fw::AppBuilder& builder) {
  fw::register_state<Links>(builder);
  fw::register_state<Active>(builder, kSiteView);
  fw::register_state<Unread>(builder);
  fw::register_state<Recovery>(builder);
  fw::register_state<Resting>(builder);
  fw::register_state<TrayHost>(builder);
}

}  // namespace quorvane
