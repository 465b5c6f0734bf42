// What show_notification costs its caller while no notification server is on the bus: the call
// must not wait for an answer. Needs a session bus of its own: run it under dbus-run-session.
#include <benchmark/benchmark.h>

#include "bus_peer.hpp"
#include "linux/desktop_services.hpp"

namespace {

using namespace fw::linux_desktop;

void show_notification_without_server(benchmark::State& state) {
  if (!testing::have_session_bus()) {
    state.SkipWithError("needs a session bus: run under dbus-run-session");
    return;
  }
  DesktopServices services{{"Quorvane", "com.brellwick.quorvane", "com.brellwick.quorvane.desktop"},
                           {}};
  testing::BusPeer dock;
  dock.subscribe("com.canonical.Unity.LauncherEntry", "Update");
  // The first call opens the bus; the badge behind it on the same connection shows it is open.
  (void)services.show_notification({"", "", "first", "opens the bus"});
  (void)services.set_badge(1);
  if (!testing::run_until([&] { return !dock.signals().empty(); })) {
    state.SkipWithError("the session bus did not open");
    return;
  }
  for (auto _ : state) {
    auto status = services.show_notification({"", "", "t", "b"});
    benchmark::DoNotOptimize(status);
  }
  // Let every queued call go out before the connection closes.
  (void)services.set_badge(2);
  testing::run_until([&] { return dock.signals().size() == 2; }, std::chrono::seconds(60));
}
BENCHMARK(show_notification_without_server)->Unit(benchmark::kMicrosecond);

}  // namespace
