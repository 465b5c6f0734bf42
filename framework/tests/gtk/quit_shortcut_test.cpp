// Ctrl+Q in a window that asks for it raises the app's exit request, whatever the page does
// with the key; in other windows the key is the page's. Real key presses, through XTest.
#include <gtest/gtest.h>

#include <string>

#include "desktop_probe.hpp"
#include "fw/window.hpp"
#include "gtk_fixture.hpp"
#include "real_click.hpp"

namespace fw_gtk_test {
namespace {

// Records the keys the page sees, and claims Ctrl+Q for itself.
constexpr const char* kGreedyPage = R"js(
  window.keys = [];
  document.addEventListener('keydown', (e) => {
    window.keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key);
    if (e.ctrlKey && e.key === 'q') { e.preventDefault(); e.stopImmediatePropagation(); }
  }, true);
  return true;
)js";

bool page_saw(const fw::AppRef& app, const std::string& key) {
  return run_js(app, "page", "return window.keys.includes('" + key + "');").text == "true";
}

TEST(GtkQuitShortcut, CtrlQRaisesTheExitRequestOnlyWhereEnabled) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "shortcut on" : "shortcut off");
    int exit_requests = 0;
    int exit_code = -1;
    AppOptions options;
    options.run_events = [&](const fw::RunEvent& event) {
      if (event.kind != fw::RunEvent::Kind::ExitRequested) return;
      ++exit_requests;
      exit_code = event.exit_code;
    };
    GtkApp app(std::move(options));
    app.run([&](const fw::AppRef& ref) {
      fw::WindowBuilder spec;
      spec.label = "main";
      spec.title = "quit";
      spec.inner_size = {320, 240};
      spec.quit_shortcut = enabled;
      auto window = fw::build_window(ref, spec);
      ASSERT_TRUE(window.ok());
      auto page =
          fw::new_view_builder("page", fw::ViewContent::external(*fw::parse_url("about:blank")));
      ASSERT_TRUE(fw::add_child_view(*window, std::move(page), {0, 0}, {320, 240}).ok());
      ASSERT_TRUE(load_and_wait(ref, "page", "about:blank"));
      ASSERT_EQ(run_js(ref, "page", kGreedyPage).text, "true");

      auto* native = native_window(ref, "main");
      ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(native)) != 0; }));
      gtk_widget_grab_focus(view_widget(ref, "page"));
      const auto xid = xid_text(native);
      ASSERT_FALSE(xid.empty());
      // The plain key after Ctrl+Q is the barrier: once the page has it, Ctrl+Q was dealt with.
      Child keys({"xdotool", "windowfocus", "--sync", xid, "key", "ctrl+q", "key", "x"}, {});
      ASSERT_EQ(keys.wait_exit(), 0);
      ASSERT_TRUE(wait_until([&] { return page_saw(ref, "x"); }))
          << "the keys never reached the page";

      if (enabled) {
        EXPECT_EQ(exit_requests, 1);
        EXPECT_EQ(exit_code, 0);
        EXPECT_FALSE(page_saw(ref, "ctrl+q")) << "the page was consulted";
      } else {
        EXPECT_EQ(exit_requests, 0);
        EXPECT_TRUE(page_saw(ref, "ctrl+q"));
      }
    });
  }
}

}  // namespace
}  // namespace fw_gtk_test
