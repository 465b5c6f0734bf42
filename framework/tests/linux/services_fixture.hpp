#pragma once
// A DesktopServices on the private session bus that records the events it delivers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bus_peer.hpp"
#include "linux/desktop_services.hpp"

namespace fw::linux_desktop::testing {

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_session_bus()) GTEST_SKIP() << "needs a private session bus: run under dbus-run-session";
    services = std::make_unique<DesktopServices>(
        DesktopIdentity{"Quorvane", "com.brellwick.quorvane", "com.brellwick.quorvane.desktop"},
        DesktopCallbacks{
            [this](const TrayIconEvent& event) { icon_events.push_back(event); },
            [this](const std::string& tray, const MenuEvent& event) { menu_events.emplace_back(tray, event.id); }});
  }

  void TearDown() override {
    services.reset();
    settle(20ms);
  }

  std::unique_ptr<DesktopServices> services;
  std::vector<TrayIconEvent> icon_events;
  std::vector<std::pair<std::string, std::string>> menu_events;
};

// A variant as GLib prints it, without type annotations: compact to compare.
inline std::string printed(GVariant* value) {
  if (!value) return "<null>";
  CharPtr text(g_variant_print(value, FALSE));
  return text.get();
}

}  // namespace fw::linux_desktop::testing
