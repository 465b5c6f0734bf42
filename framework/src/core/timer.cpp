// Delayed steps: the registry keeps each step, the backend only counts down by id.
#include "fw/timer.hpp"

#include "core/app_core.hpp"
#include "core/main_thread.hpp"

namespace fw {

Timer run_after(const AppRef& app, std::chrono::milliseconds delay, std::function<void()> step) {
  auto& core = app.core();
  // The id is chosen on the calling thread, before the step is posted, so the returned Timer knows
  // it at once.
  const auto id = ++core.last_timer_id;
  const auto started =
      detail::post_to_main(core, [&core, id, delay, step = std::move(step)]() mutable -> Status {
        // The step is stored before the backend starts counting, so timer_fired can find it.
        core.registry.add_timer(id, std::move(step));
        core.backend().start_timer(id, delay);
        return {};
      });
  if (!started) return {};
  return Timer(core.weak_from_this(), id);
}

void Timer::cancel() {
  // Zeroing the id first makes a second cancel, or a cancel on an empty Timer, return at once.
  const auto id = std::exchange(m_id, 0);
  if (id == 0) return;
  const auto weak = std::exchange(m_core, {});
  const auto core = weak.lock();
  if (!core) return;
  (void)detail::post_to_main(*core, [weak, id]() -> Status {
    // The backend timer is stopped only when the registry still held the step for this id.
    if (const auto alive = weak.lock(); alive && alive->registry.take_timer(id)) {
      alive->backend().cancel_timer(id);
    }
    return {};
  });
}

}  // namespace fw
