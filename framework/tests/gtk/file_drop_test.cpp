// Files dragged onto a view: taken by the framework where its drop handling is on, handed to
// the page where it is off. The drag comes from a real drag source, moved by xdotool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gtk/signal.hpp"
#include "gtk_fixture.hpp"
#include "http_server.hpp"
#include "real_click.hpp"

namespace fw_gtk_test {
namespace {

constexpr const char* kDropPage = R"(<!doctype html><body style="margin:0;height:100vh"><script>
window.dropped = 'nothing';
addEventListener('dragover', (e) => e.preventDefault());
addEventListener('drop', (e) => {
  e.preventDefault();
  window.dropped = [...e.dataTransfer.files].map((f) => f.name).join(',') ||
      'types: ' + [...e.dataTransfer.types].join(' ') + ' uris: ' + e.dataTransfer.getData('text/uri-list');
});
</script></body>)";

void give_uris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  static char uri[] = "file:///tmp/fw-dropped-file.txt";
  char* uris[] = {uri, nullptr};
  gtk_selection_data_set_uris(data, uris);
}

// A small window at (500, 0) whose button drags one file URI.
GtkWidget* drag_source() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 100, 100);
  gtk_window_move(GTK_WINDOW(window), 500, 0);
  GtkWidget* button = gtk_button_new_with_label("file");
  GtkTargetEntry target{const_cast<char*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(button, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect_data(button, "drag-data-get", fw::gtk::to_gcallback(&give_uris), nullptr,
                        nullptr, GConnectFlags(0));
  gtk_container_add(GTK_CONTAINER(window), button);
  gtk_widget_show_all(window);
  return window;
}

bool drag_to(int x, int y) {
  const std::string command = "xdotool mousemove 550 50 sleep 0.2 mousedown 1 sleep 0.2 "
                              "mousemove 540 60 sleep 0.2 mousemove " + std::to_string(x + 20) +
                              " " + std::to_string(y) + " sleep 0.2 mousemove " +
                              std::to_string(x) + " " + std::to_string(y) +
                              " sleep 0.3 mouseup 1";
  // In the background: the drag needs this loop running while xdotool moves.
  return std::system((command + " &").c_str()) == 0;
}

TEST(GtkFileDrop, FrameworkTakesDropsUnlessTheViewSwitchedItOff) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is missing";
  HttpServer server;
  server.page("/drop", kDropPage);
  std::ofstream("/tmp/fw-dropped-file.txt") << "dropped";
  int framework_drops = 0;
  AppOptions options;
  options.window_listeners.push_back([&](const fw::Window&, const fw::WindowEvent& event) {
    if (event.kind == fw::WindowEvent::Kind::DragDrop) ++framework_drops;
  });
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    const auto url = *fw::parse_url(server.url("/drop"));
    auto page = fw::new_view_builder("page", fw::ViewContent::external(url));
    fw::disable_drop_handler(page);
    make_window(ref, "main", 400, 300,
                {{fw::new_view_builder("taker", fw::ViewContent::external(url)), {0, 0, 200, 300}},
                 {page, {200, 0, 200, 300}}});
    gtk_window_move(native_window(ref, "main"), 0, 0);
    GtkWidget* source = drag_source();
    ASSERT_TRUE(wait_until([&] {
      return run_js(ref, "page", "return window.dropped").text == "\"nothing\"" &&
             run_js(ref, "taker", "return window.dropped").text == "\"nothing\"";
    }));

    // The page sees the drop of the file's URI. (Whether it also gets a File object is WebKit's
    // affair: with an in-process drag source under Xvfb it reports only the type.)
    ASSERT_TRUE(drag_to(300, 150));
    EXPECT_TRUE(wait_until([&] {
      const auto dropped = run_js(ref, "page", "return window.dropped").text;
      return dropped == "\"fw-dropped-file.txt\"" ||
             dropped.find("text/uri-list") != std::string::npos;
    }, 8000)) << run_js(ref, "page", "return window.dropped").text;
    EXPECT_EQ(framework_drops, 0);

    ASSERT_TRUE(drag_to(100, 150));
    EXPECT_TRUE(wait_until([&] { return framework_drops == 1; }, 8000));
    EXPECT_EQ(run_js(ref, "taker", "return window.dropped").text, "\"nothing\"");
    gtk_widget_destroy(source);
  });
  std::remove("/tmp/fw-dropped-file.txt");
}

}  // namespace
}  // namespace fw_gtk_test
