/*
 * Helpers that start an app on the headless platform and shape its inputs. TestApp builds the app
 * from an optional configure callback and a context, then starts its runner. It turns either
 * failure into a runtime_error, so a test stops at construction, and its accessors read through
 * the runner. window_spec gives a window the same text as title and label. context_with puts
 * command grants into a context with a fixed product name and identifier.
 */
#pragma once
// A running application on the headless platform, for tests.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "fw/acl.hpp"
#include "fw/app.hpp"
#include "fw/context.hpp"
#include "fw/remote_pattern.hpp"
#include "fw_test/headless.hpp"

namespace fw_test {

struct TestApp {
  explicit TestApp(const std::function<void(fw::AppBuilder&)>& configure = {},
                   fw::AppContext context = {}) {
    auto builder = fw::new_app_builder();
    if (configure) configure(builder);
    auto built = fw::build_app(std::move(builder), std::move(context));
    if (!built) throw std::runtime_error(built.error().message);
    runner.emplace(std::move(*built));
    if (auto started = runner->start(); !started) throw std::runtime_error(started.error().message);
  }
  [[nodiscard]] const fw::AppRef& app() const { return runner->app(); }
  [[nodiscard]] fw::headless::Platform& platform() const { return runner->platform(); }

  // Optional because the runner can only be made after build_app succeeds, inside the constructor.
  std::optional<fw::headless::Runner> runner;
};

inline fw::WindowBuilder window_spec(std::string label, double width = 800, double height = 600) {
  fw::WindowBuilder builder;
  // The title is copied before the label moves out of the same string; reversing the two lines
  // would leave the title empty.
  builder.title = label;
  builder.label = std::move(label);
  builder.inner_size = {width, height};
  return builder;
}

// One grant per (command key, view label, local) entry; remote grants admit
// https://example.test/ pages.
inline fw::acl::CommandGrants grants(
    const std::vector<std::tuple<std::string, std::string, bool>>& entries) {
  fw::acl::CommandGrants out;
  for (const auto& [key, view, local] : entries) {
    fw::acl::Grant grant;
    if (!local) grant.remote = *fw::acl::parse_remote_capability_url_pattern("https://example.test/*");
    grant.view_globs = {view};
    out.allowed[key].push_back(grant);
  }
  return out;
}

inline fw::AppContext context_with(fw::acl::CommandGrants command_grants) {
  fw::AppContext context;
  context.app_config.product_name = "Demo";
  context.app_config.identifier = "test.example.demo";
  context.command_grants = std::move(command_grants);
  return context;
}

}  // namespace fw_test
