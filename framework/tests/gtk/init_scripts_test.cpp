// Builder init scripts: at document start, in the top frame only unless asked otherwise; the
// bridge in every frame.
#include <gtest/gtest.h>

#include "fw/command.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"

namespace fw_gtk_test {
namespace {

// The frame reports what had run in it before its own first script.
constexpr const char* kFrame = R"(<!doctype html><script>
parent.postMessage({top: window.topOnly || 'absent', all: window.everyFrame || 'absent',
                    bridge: typeof window.invokeCommand}, '*');
</script>)";

// The top page records what had run before its own first script, then sets pageMarker so that a
// script running later says so, and keeps the first message its frame posts. FRAME is replaced
// with each case's frame address.
constexpr const char* kTop = R"(<!doctype html><script>
window.pageSaw = {top: window.topOnly || 'absent', all: window.everyFrame || 'absent',
                  bridge: typeof window.invokeCommand};
window.pageMarker = 1;
window.frameSaw = null;
addEventListener('message', (e) => { window.frameSaw = e.data; });
</script><iframe src="FRAME"></iframe>)";

TEST(GtkInitScripts, RunAtDocumentStartInTheFramesAskedFor) {
  HttpServer server;
  struct Case {
    std::string frame_url;
    std::string frame_saw;
  };
  server.page("/frame", kFrame);
  const std::vector<Case> cases{
      {server.url("/frame"), R"({"all":"ran before the page","bridge":"function","top":"absent"})"},
      {server.other_origin_url("/frame"),
       R"({"all":"ran before the page","bridge":"function","top":"absent"})"},
  };
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    auto builder =
        fw::new_view_builder("page", fw::ViewContent::external(*fw::parse_url("about:blank")));
    // Each script records whether the page's own script had already run.
    fw::add_init_script(builder,
                        "window.topOnly = window.pageMarker ? 'ran after the page' : 'ran before the page';",
                        true);
    // The third argument is true for the first script, keeping it to the top frame, and false
    // here, so this one runs in every frame.
    fw::add_init_script(builder,
                        "window.everyFrame = window.pageMarker ? 'ran after the page' : 'ran before the page';",
                        false);
    make_window(ref, "main", 400, 300, {{builder, {0, 0, 400, 300}}});
    for (const auto& c : cases) {
      std::string top = kTop;
      // Five is the length of FRAME.
      top.replace(top.find("FRAME"), 5, c.frame_url);
      // The same path is routed again for each case; the new page replaces the old one.
      server.page("/top", top);
      ASSERT_TRUE(load_and_wait(ref, "page", server.url("/top")));
      // Compared as parsed JSON, so key order does not matter.
      EXPECT_EQ(fw::Json::parse(run_js(ref, "page", "return window.pageSaw").text),
                fw::Json::parse(R"({"all":"ran before the page","bridge":"function","top":"ran before the page"})"));
      std::string frame;
      // The frame's message arrives later, so this polls until frameSaw is no longer JSON null.
      ASSERT_TRUE(wait_until([&] {
        frame = run_js(ref, "page", "return window.frameSaw").text;
        return frame != "null";
      }));
      EXPECT_EQ(fw::Json::parse(frame), fw::Json::parse(c.frame_saw)) << c.frame_url;
    }
  });
}

}  // namespace
}  // namespace fw_gtk_test
