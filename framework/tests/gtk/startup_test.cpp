// How the app meets the desktop at start-up: a later copy hands over before it opens a display,
// the launcher's start-up notification ends for every start, and the window carries the app's
// identity in WM_CLASS.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "desktop_probe.hpp"
#include "fw/plugins.hpp"
#include "fw/window.hpp"
#include "gtk_fixture.hpp"

namespace fw_gtk_test {
namespace {

std::string unique_identifier(const std::string& what) {
  return "test.example.startup-" + what + "-" + std::to_string(::getpid());
}

fw::WindowBuilder window_spec(bool visible) {
  fw::WindowBuilder spec;
  spec.label = "main";
  spec.title = "first";
  spec.inner_size = {320, 240};
  spec.visible = visible;
  return spec;
}

bool mapped(GtkWindow* window) {
  return gtk_widget_get_mapped(GTK_WIDGET(window)) != 0;
}

TEST(GtkStartup, WindowClassIsTheIdentifierInBothParts) {
  AppOptions options;
  options.identifier = "com.example.identity";
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    ASSERT_TRUE(fw::build_window(ref, window_spec(true)).ok());
    auto* native = native_window(ref, "main");
    ASSERT_TRUE(wait_until([&] { return mapped(native); }));
    const auto [name, klass] = wm_class(native);
    EXPECT_EQ(name, "com.example.identity");
    EXPECT_EQ(klass, "com.example.identity");               // GTK's default would capitalise it
    EXPECT_STREQ(g_get_prgname(), "com.example.identity");  // the app id on Wayland
  });
}

// The running copy is this process; the later copy is a real process with no display at all.
// Its start-up id ends the launcher's feedback when the running copy raises its window, whether
// that window was never shown (a hidden start) or is on screen already.
TEST(GtkStartup, LaterCopyWithoutDisplayHandsOverItsStartupIdAndEnds) {
  for (const bool visible : {false, true}) {
    SCOPED_TRACE(visible ? "window on screen" : "window never shown");
    const auto identifier = unique_identifier(visible ? "visible" : "hidden");
    std::atomic<int> calls = 0;
    std::vector<std::string> handed_args;
    AppOptions options;
    options.identifier = identifier;
    options.configure = [&](fw::AppBuilder& builder) {
      fw::register_plugin(
          builder, fw::single_instance_plugin(
                       [&](const fw::AppRef& app, std::vector<std::string> args, std::string) {
                         handed_args = std::move(args);
                         if (const auto window = fw::find_window(app, "main")) {
                           (void)fw::show_window(*window);
                           (void)fw::focus_window(*window);
                         }
                         ++calls;
                       }));
    };
    GtkApp app(std::move(options));
    app.run([&](const fw::AppRef& ref) {
      ASSERT_TRUE(fw::build_window(ref, window_spec(visible)).ok());
      auto* native = native_window(ref, "main");
      if (visible) {
        ASSERT_TRUE(wait_until([&] { return mapped(native); }));
      }

      StartupMessages messages;
      const std::string startup_id = "later-copy-" + std::to_string(::getpid()) + "_TIME4242";
      Child later({FW_GTK_PEER, "--hidden"},
                  {{"FW_PEER_IDENTIFIER", identifier}, {"DESKTOP_STARTUP_ID", startup_id}},
                  {"DISPLAY", "WAYLAND_DISPLAY"});
      ASSERT_TRUE(later.started());
      EXPECT_EQ(later.wait_exit(), 0) << "the later copy did not hand over and end";
      ASSERT_TRUE(wait_until([&] { return calls.load() == 1; })) << "no hand-over arrived";
      EXPECT_EQ(handed_args, (std::vector<std::string>{FW_GTK_PEER, "--hidden"}));
      EXPECT_TRUE(wait_until([&] { return mapped(native); }));
      EXPECT_TRUE(messages.wait_for_remove(startup_id))
          << "start-up sequence not ended; messages: " << messages.poll().size();
    });
  }
}

// A hand-over whose callback raises no window still ends the launcher's feedback.
TEST(GtkStartup, StartupIdIsCompletedWhenNoWindowIsRaised) {
  const auto identifier = unique_identifier("no-window");
  std::atomic<int> calls = 0;
  AppOptions options;
  options.identifier = identifier;
  options.configure = [&](fw::AppBuilder& builder) {
    fw::register_plugin(
        builder, fw::single_instance_plugin(
                     [&](const fw::AppRef&, std::vector<std::string>, std::string) { ++calls; }));
  };
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef&) {
    StartupMessages messages;
    Child later({FW_GTK_PEER},
                {{"FW_PEER_IDENTIFIER", identifier}, {"DESKTOP_STARTUP_ID", "unraised_TIME7"}},
                {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(later.wait_exit(), 0);
    EXPECT_TRUE(messages.wait_for_remove("unraised_TIME7"));
    EXPECT_EQ(calls.load(), 1);
  });
}

// A first copy started hidden maps no window, so it ends its own start-up sequence at once.
TEST(GtkStartup, HiddenFirstCopyEndsItsOwnStartupSequence) {
  const auto identifier = unique_identifier("own-sequence");
  GtkApp app;  // only for a running loop; the copies below are real processes
  app.run([&](const fw::AppRef&) {
    StartupMessages messages;
    const std::string startup_id = "hidden-start-" + std::to_string(::getpid()) + "_TIME99";
    Child first({FW_GTK_PEER, "--hidden"},
                {{"FW_PEER_IDENTIFIER", identifier}, {"DESKTOP_STARTUP_ID", startup_id}});
    ASSERT_TRUE(first.started());
    EXPECT_TRUE(messages.wait_for_remove(startup_id));
    // Ends the first copy through a hand-over, which also shows it was the running copy.
    Child stopper({FW_GTK_PEER, "--exit"}, {{"FW_PEER_IDENTIFIER", identifier}},
                  {"DESKTOP_STARTUP_ID"});
    EXPECT_EQ(stopper.wait_exit(), 0);
    EXPECT_EQ(first.wait_exit(), 0);
  });
}

}  // namespace
}  // namespace fw_gtk_test
