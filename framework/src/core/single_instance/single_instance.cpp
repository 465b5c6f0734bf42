// One running copy per user and application identifier: a later copy hands its argv and
// working folder to the running one over a Unix-domain socket and ends.
#include <cstdlib>
#include <iostream>

#include "core/single_instance/client.hpp"
#include "core/single_instance/listener.hpp"
#include "core/single_instance/socket_location.hpp"
#include "core/single_instance/start_lock.hpp"
#include "fw/context.hpp"
#include "fw/plugins.hpp"

namespace fw {
namespace {

constexpr auto kAnswerTimeout = std::chrono::seconds(2);
constexpr auto kLockTimeout = std::chrono::seconds(3);

class SingleInstancePlugin final : public Plugin {
 public:
  explicit SingleInstancePlugin(SecondInstanceCallback callback) : m_callback(std::move(callback)) {}

  [[nodiscard]] std::string_view name() const override { return "single-instance"; }

  Status start(const AppRef& app) override {
    const auto location = detail::socket_location(app_context(app).app_config.identifier);
    if (!location) {
      // Another user's folder in our way must not keep the app from starting.
      std::cerr << "single instance disabled: " << location.error().message << '\n';
      return {};
    }
    const detail::StartLock lock(location->lock, detail::Clock::now() + kLockTimeout);
    const auto handed = detail::hand_over(location->socket, detail::own_handover(),
                                          detail::Clock::now() + kAnswerTimeout);
    if (handed == detail::HandoverResult::Delivered) std::exit(0);

    m_app = app;
    auto listener = detail::HandoverListener::open(location->socket, [this](detail::Handover handover) {
      if (!m_callback) return;
      spawn_task([callback = m_callback, app = m_app, handover = std::move(handover)]() mutable {
        callback(app, std::move(handover.args), std::move(handover.cwd));
      });
    });
    if (!listener) return make_error("single instance: " + listener.error().message);
    m_listener = std::move(*listener);
    return {};
  }

 private:
  SecondInstanceCallback m_callback;
  AppRef m_app;
  std::unique_ptr<detail::HandoverListener> m_listener;  // last: stops before the rest goes
};

}  // namespace

std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceCallback callback) {
  return std::make_unique<SingleInstancePlugin>(std::move(callback));
}

}  // namespace fw
