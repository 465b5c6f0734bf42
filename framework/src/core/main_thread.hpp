#pragma once
// Every window, view, tray and menu operation runs on the backend's main thread. From another
// thread, queries and creations wait for the answer and the rest are posted.
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/app_core.hpp"
#include "fw/result.hpp"

namespace fw::detail {

inline Error loop_not_running() { return make_error("the event loop is not running"); }

// fn's value, computed on the main thread; nothing when the loop is not running or stops first.
template <class F>
auto call_on_main(AppCore& core, F fn) -> std::optional<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  if (core.is_main_thread()) return fn();
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  // The task must own the only reference, so a task dropped unrun breaks the promise.
  const bool posted = core.backend().post(
      [promise = std::move(promise), fn = std::move(fn)]() mutable { promise->set_value(fn()); });
  if (!posted) return std::nullopt;
  try {
    return future.get();
  } catch (const std::future_error&) {
    return std::nullopt;  // the loop ended with the task still queued
  }
}

// Like call_on_main, for operations whose result is a Result<T>.
template <class F>
auto query_on_main(AppCore& core, F fn) -> std::invoke_result_t<F&> {
  auto answer = call_on_main(core, std::move(fn));
  if (!answer) return loop_not_running();
  return std::move(*answer);
}

// Runs fn on the main thread: at once when called there, else posted without waiting.
template <class F>
Status post_to_main(AppCore& core, F fn) {
  if (core.is_main_thread()) return fn();
  const bool posted = core.backend().post([fn = std::move(fn)]() mutable { (void)fn(); });
  if (!posted) return loop_not_running();
  return {};
}

}  // namespace fw::detail
