#pragma once
// Runs the real application start-up on the headless platform, in a private home folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/state.hpp"
#include "config/embedded_assets.hpp"
#include "config/generated_context.hpp"
#include "config/settings.hpp"
#include "fw/app.hpp"
#include "fw_test/headless.hpp"
#include "shell/lifecycle.hpp"
#include "shell/setup.hpp"
#include "temp_folder.hpp"

namespace quorvane::testing {

// Each test process gets its own home, config and runtime folders, so the single-instance
// socket and the autostart entry never meet another test's. They go when the process ends. A
// death test's child runs the set-up again and dies without cleaning up, so it takes over its
// parent's folders instead of making its own.
class PrivateHome {
 public:
  PrivateHome() {
    if (const char* parents = std::getenv(kVariable)) {
      m_dir = parents;
      return;
    }
    m_dir = m_folder.emplace("quorvane-test").path();
    std::filesystem::create_directories(m_dir / "config");
    std::filesystem::create_directories(m_dir / "runtime");
    std::filesystem::permissions(m_dir / "runtime", std::filesystem::perms::owner_all);
    ::setenv("HOME", m_dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (m_dir / "runtime").c_str(), 1);
    ::setenv(kVariable, m_dir.c_str(), 1);
  }

  [[nodiscard]] const std::filesystem::path& dir() const { return m_dir; }

 private:
  static constexpr const char* kVariable = "QUORVANE_TEST_PRIVATE_HOME";
  std::optional<fw::TempFolder> m_folder;
  std::filesystem::path m_dir;
};

inline const std::filesystem::path& private_home() {
  static const PrivateHome home;
  return home.dir();
}

// The service's https address for `path`, on the host this build is for.
inline std::string service_url(std::string_view path) {
  return "https://" + std::string(kServiceHost) + std::string(path);
}

inline fw::AppContext test_context() {
  auto context = build_generated_context(embedded_asset_table());
  context.app_config.identifier += ".test" + std::to_string(::getpid());
  return context;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { private_home(); }
  void TearDown() override { m_runner.reset(); fw::headless::set_default_scale_factor(1.0); }

  // Builds the app as start-up does, with `args` as its command line, and runs setup.
  fw::Status start(std::vector<std::string> args = {"quorvane"}) {
    auto builder = make_app_builder();
    fw::set_setup_hook(builder, [args](const fw::AppRef& app) { return setup_app_with_args(app, args); });
    return start_with(std::move(builder));
  }

  fw::Status start_with(fw::AppBuilder builder) {
    auto app = fw::build_app(std::move(builder), test_context());
    if (!app) return app.error();
    m_runner = std::make_unique<fw::headless::Runner>(std::move(*app));
    return m_runner->start(run_event_handler);
  }

  // A page command from the site view's page; its effects on the loop are done on return.
  fw::Answer call_from_site(const std::string& name, const fw::Json& args) {
    auto answer =
        platform().call(kSiteView, name, args, service_url("/app?app=mac&appv=1.0.1")).get();
    platform().flush();
    return answer;
  }

  // Flushes the loop until `done` holds: for work that a task on a worker thread hands to the
  // loop, which no fixed number of flushes waits for. The deadline only fails a test.
  bool flush_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      platform().flush();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  [[nodiscard]] const fw::AppRef& app() const { return m_runner->app(); }
  [[nodiscard]] fw::headless::Platform& platform() const { return m_runner->platform(); }

  fw::headless::WindowState main_window() {
    platform().flush();
    auto window = platform().window(kMainWindow);
    EXPECT_TRUE(window.has_value());
    return window.value_or(fw::headless::WindowState{});
  }
  fw::headless::ViewState view(const std::string& label) {
    platform().flush();
    auto state = platform().view(label);
    EXPECT_TRUE(state.has_value()) << label;
    return state.value_or(fw::headless::ViewState{});
  }

  void store_links(std::vector<Link> links) {
    auto& state = fw::state_of<Links>(app());
    const std::lock_guard lock(state.mutex);
    state.links = std::move(links);
  }

  std::string active_label() {
    auto& active = fw::state_of<Active>(app());
    const std::lock_guard lock(active.mutex);
    return active.label;
  }

 private:
  std::unique_ptr<fw::headless::Runner> m_runner;
};

inline Link web_link(std::int64_t id, std::string name = "Pautan") {
  return Link{id, std::move(name), "https://example.org/" + std::to_string(id), "#112233", "P", "app", false};
}

}  // namespace quorvane::testing
