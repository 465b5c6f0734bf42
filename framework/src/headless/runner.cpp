// The headless backend's entry points: the backend factory, platform lookup and the Runner.
#include <cstdlib>
#include <iostream>

#include "core/app_core.hpp"
#include "headless/headless_backend.hpp"

namespace fw {

namespace backend {
Result<std::unique_ptr<Backend>> create_backend() {
  // Every application built with this factory gets the in-memory backend.
  return std::unique_ptr<Backend>(std::make_unique<headless::HeadlessBackend>());
}
}  // namespace backend

namespace headless {

Platform& platform(const AppRef& app) {
  // The lookup works only when the core's backend really is the headless one; any other backend
  // aborts the process instead of returning.
  auto* found = dynamic_cast<HeadlessBackend*>(&app.core().backend());
  if (found == nullptr) {
    std::cerr << "platform() called on an application without the headless backend" << std::endl;
    std::abort();
  }
  return *found;
}

// The handle is taken up front, so app() and platform() keep working after m_app is reset.
Runner::Runner(App app) : m_app(std::move(app)), m_ref(m_app->handle()) {}

Runner::~Runner() { stop(); }

Status Runner::start(RunEventCallback callback) {
  if (m_thread.joinable() || !m_app) return make_error("the runner was already started");
  // Both the ready callback and the end of the loop may settle the promise; the atomic lets only
  // the first one through.
  struct Started {
    std::promise<Status> promise;
    std::atomic<bool> settled{false};
    void settle(const Status& status) {
      if (!settled.exchange(true)) promise.set_value(status);
    }
  };
  auto started = std::make_shared<Started>();
  auto future = started->promise.get_future();
  m_thread = std::thread([this, started, callback = std::move(callback)]() mutable {
    const int code = detail::run_loop(*m_app, std::move(callback),
                                      [started](const Status& status) { started->settle(status); });
    // This matters only if the loop returned before setup reported; otherwise settle does nothing
    // and the real status already reached start.
    started->settle(make_error("the loop ended with code " + std::to_string(code) +
                               " before setup finished"));
  });
  // Blocks the caller until setup reports its status or the loop ends.
  return future.get();
}

const AppRef& Runner::app() const { return m_ref; }

Platform& Runner::platform() const { return headless::platform(m_ref); }

void Runner::stop() {
  if (m_thread.joinable()) {
    // The loop is asked to end with code 0 before joining, since run_loop does not return on its
    // own. m_app is released even if the runner was never started.
    detail::stop_loop(m_ref, 0);
    m_thread.join();
  }
  m_app.reset();
}

}  // namespace headless
}  // namespace fw
