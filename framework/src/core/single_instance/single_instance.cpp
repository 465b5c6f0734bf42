// One running copy per user and application identifier: a later copy hands its argv, working
// folder and start-up notification ids to the running one over a Unix-domain socket and ends,
// before it opens a display or a bus: it needs neither, and ends fast.
#include <cstdlib>
#include <iostream>
#include <optional>

#include "core/app_core.hpp"
#include "core/main_thread.hpp"
#include "core/single_instance/handover.hpp"
#include "core/single_instance/socket.hpp"
#include "fw/context.hpp"
#include "fw/plugins.hpp"

namespace fw {
namespace {

constexpr auto kAnswerTimeout = std::chrono::seconds(2);
constexpr auto kLockTimeout = std::chrono::seconds(3);

// Tells the backend about the later start around the app's callback, which raises a window:
// that window takes the notice; if none does, the notice is completed afterwards.
void run_callback(const SecondInstanceCallback& callback, const AppRef& app,
                  detail::Handover handover) {
  const backend::StartupNotice notice{std::move(handover.startup_id),
                                      std::move(handover.activation_token)};
  auto& core = app.core();
  if (!notice.empty()) {
    (void)detail::post_to_main(core, [&core, notice]() -> Status {
      core.backend().begin_activation(notice);
      return {};
    });
  }
  callback(app, std::move(handover.args), std::move(handover.cwd));
  if (!notice.empty()) {
    (void)detail::post_to_main(core, [&core, notice]() -> Status {
      core.backend().end_activation(notice);
      return {};
    });
  }
}

class SingleInstancePlugin final : public Plugin {
 public:
  explicit SingleInstancePlugin(SecondInstanceCallback callback) : m_callback(std::move(callback)) {}

  [[nodiscard]] std::string_view name() const override { return "single-instance"; }

  Status prepare(const AppContext& context) override {
    auto location = detail::socket_location(context.app_config.identifier);
    if (!location) {
      // Another user's folder in our way must not keep the app from starting.
      std::cerr << "single instance disabled: " << location.error().message << '\n';
      return {};
    }
    // Held until this copy listens, so copies started together agree on one running copy.
    m_lock.emplace(location->lock, detail::Clock::now() + kLockTimeout);
    const auto handed = detail::hand_over(location->socket, detail::own_handover(),
                                          detail::Clock::now() + kAnswerTimeout);
    if (handed == detail::HandoverResult::Delivered) std::exit(0);
    m_socket = std::move(location->socket);
    return {};
  }

  Status start(const AppRef& app) override {
    if (!m_socket) return {};
    m_app = app;
    auto listener = detail::HandoverListener::open(*m_socket, [this](detail::Handover handover) {
      if (!m_callback) return;
      spawn_task([callback = m_callback, app = m_app, handover = std::move(handover)]() mutable {
        run_callback(callback, app, std::move(handover));
      });
    });
    m_lock.reset();
    if (!listener) return make_error("single instance: " + listener.error().message);
    m_listener = std::move(*listener);
    return {};
  }

 private:
  SecondInstanceCallback m_callback;
  std::optional<std::filesystem::path> m_socket;
  std::optional<detail::StartLock> m_lock;
  AppRef m_app;
  std::unique_ptr<detail::HandoverListener> m_listener;  // last: stops before the rest goes
};

}  // namespace

std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceCallback callback) {
  return std::make_unique<SingleInstancePlugin>(std::move(callback));
}

}  // namespace fw
