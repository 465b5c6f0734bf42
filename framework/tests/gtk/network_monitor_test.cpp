// The system's network monitor reaches the app as run events, and only while the app lives.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <vector>

#include "gtk_fixture.hpp"

namespace fw_gtk_test {
namespace {

TEST(GtkNetworkMonitor, ItsChangesBecomeRunEventsWhileTheAppLives) {
  std::vector<bool> seen;
  AppOptions options;
  options.run_events = [&](const fw::RunEvent& event) {
    if (event.kind == fw::RunEvent::Kind::NetworkChanged) seen.push_back(event.network_available);
  };
  GtkApp app(std::move(options));
  auto* monitor = g_network_monitor_get_default();
  app.run([&](const fw::AppRef&) {
    // Signals are delivered at once, so nothing the real monitor does comes between.
    seen.clear();
    g_signal_emit_by_name(monitor, "network-changed", FALSE);
    g_signal_emit_by_name(monitor, "network-changed", TRUE);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  });
  seen.clear();
  g_signal_emit_by_name(monitor, "network-changed", TRUE);
  EXPECT_TRUE(seen.empty()) << "the app is gone";
}

}  // namespace
}  // namespace fw_gtk_test
