#pragma once
// A step run once on the main thread after a delay. The Timer handle cancels it when dropped, so
// a step never outlives the one who scheduled it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "fw/app.hpp"

namespace fw {

namespace detail {
class AppCore;
}

class Timer {
 public:
  Timer() = default;
  Timer(std::weak_ptr<detail::AppCore> core, std::uint64_t id)
      : m_core(std::move(core)), m_id(id) {}
  ~Timer() { cancel(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  Timer(Timer&& other) noexcept
      : m_core(std::move(other.m_core)), m_id(std::exchange(other.m_id, 0)) {}
  Timer& operator=(Timer&& other) noexcept {
    if (this != &other) {
      cancel();
      m_core = std::move(other.m_core);
      m_id = std::exchange(other.m_id, 0);
    }
    return *this;
  }

  // The step will not run, unless it already has or is running. Callable from any thread.
  void cancel();

 private:
  std::weak_ptr<detail::AppCore> m_core;
  std::uint64_t m_id = 0;
};

// Runs `step` on the main thread once `delay` has passed; callable from any thread. The handle
// is empty when the loop is not running.
[[nodiscard]] Timer run_after(const AppRef& app, std::chrono::milliseconds delay,
                              std::function<void()> step);

}  // namespace fw
