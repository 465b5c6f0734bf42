// Whole steps on the main thread, for code that must not interleave with other callers.
#include "core/main_thread.hpp"

#include "fw/app.hpp"

namespace fw {

Status run_on_main_thread(const AppRef& app, std::function<void()> step) {
  const auto ran = detail::call_on_main(app.core(), [step = std::move(step)] {
    step();
    return true;
  });
  if (!ran) return detail::loop_not_running();
  return {};
}

}  // namespace fw
