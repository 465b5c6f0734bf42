// What one set_unread costs the app when the count is already on show, against one that changes
// it: the real app on the headless platform, each call handed to the dispatcher on the main
// thread as the bridge hands it over (admitted, its arguments parsed, its answer channel open).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/state.hpp"
#include "bridge/dispatch.hpp"
#include "config/embedded_assets.hpp"
#include "config/generated_context.hpp"
#include "core/call_data.hpp"
#include "fw_test/headless.hpp"
#include "shell/lifecycle.hpp"
#include "shell/setup.hpp"

namespace {

// The app as start-up builds it, in a home of its own, so its single-instance socket is its own.
class HeadlessApp {
 public:
  HeadlessApp() {
    std::string home = "/tmp/qv-bench-XXXXXX";
    if (::mkdtemp(home.data()) == nullptr) return;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    auto builder = quorvane::make_app_builder();
    fw::set_setup_hook(builder, [](const fw::AppRef& app) {
      return quorvane::setup_app_with_args(app, {"quorvane"});
    });
    auto context = quorvane::build_generated_context(quorvane::embedded_asset_table());
    context.app_config.identifier += ".bench" + std::to_string(::getpid());
    auto app = fw::build_app(std::move(builder), std::move(context));
    if (!app) return;
    m_runner = std::make_unique<fw::headless::Runner>(std::move(*app));
    if (!m_runner->start(quorvane::run_event_handler).ok()) m_runner.reset();
  }

  [[nodiscard]] const fw::AppRef* app() const { return m_runner ? &m_runner->app() : nullptr; }

 private:
  std::unique_ptr<fw::headless::Runner> m_runner;
};

const HeadlessApp& headless_app() {
  static const HeadlessApp app;
  return app;
}

fw::CommandCall set_unread_call(const fw::AppRef& app, std::uint32_t n) {
  return fw::CommandCall(std::make_shared<fw::detail::CallData>(
      "set_unread", fw::Json{{"n", n}}, app, quorvane::kSiteView, quorvane::kMainWindow, 0,
      [](const fw::Answer&) {}));
}

// Calls are made ahead in batches and freed after them, outside the timing: what is timed is the
// dispatcher's part of each call, from an admitted call with parsed arguments to its answer.
constexpr std::uint32_t kBatch = 1000;

// counts(i): the count of the i-th call.
template <typename Counts>
void run_calls(benchmark::State& state, Counts counts) {
  const auto* app = headless_app().app();
  if (app == nullptr) {
    state.SkipWithError("the app did not start");
    return;
  }
  (void)fw::run_on_main_thread(*app, [&state, &counts, app] {
    quorvane::dispatch_command(set_unread_call(*app, counts(kBatch - 1)));
    std::vector<fw::CommandCall> calls;
    calls.reserve(kBatch);
    for (auto _ : state) {
      state.PauseTiming();
      calls.clear();
      for (std::uint32_t i = 0; i < kBatch; ++i) calls.push_back(set_unread_call(*app, counts(i)));
      state.ResumeTiming();
      for (const auto& call : calls) quorvane::dispatch_command(call);
    }
  });
  state.counters["per_call"] = benchmark::Counter(
      kBatch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void set_unread_unchanged(benchmark::State& state) {
  run_calls(state, [](std::uint32_t) { return 7U; });
}
BENCHMARK(set_unread_unchanged);

void set_unread_changed(benchmark::State& state) {
  run_calls(state, [](std::uint32_t i) { return 7U + (i & 1U); });
}
BENCHMARK(set_unread_changed);

}  // namespace
