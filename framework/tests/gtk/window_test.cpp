// Windows and their child views: sizes in physical pixels, layout after a resize, close requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "fw/window.hpp"
#include "gtk_fixture.hpp"

namespace fw_gtk_test {
namespace {

// In logical pixels; the bounds set below are logical too.
constexpr double kRailWidth = 64;

// Lays two views side by side: "left" keeps kRailWidth, "right" takes the rest.
void side_by_side(const fw::Window& window, const fw::WindowEvent& event) {
  if (event.kind != fw::WindowEvent::Kind::Resized &&
      event.kind != fw::WindowEvent::Kind::ScaleFactorChanged) {
    return;
  }
  const auto size = fw::read_window_size(window);
  const auto scale = fw::read_scale_factor(window);
  // If either read fails, both views keep their bounds.
  if (!size || !scale) return;
  const double width = size->width / *scale;
  const double height = size->height / *scale;
  // Views are found through the app by label, so this works for whichever window holds them.
  if (auto left = fw::find_view(window.app(), "left")) {
    (void)fw::set_view_bounds(*left, {0, 0, kRailWidth, height});
  }
  if (auto right = fw::find_view(window.app(), "right")) {
    (void)fw::set_view_bounds(*right, {kRailWidth, 0, width - kRailWidth, height});
  }
}

GdkRectangle allocation(GtkWidget* widget) {
  GdkRectangle rect{};
  gtk_widget_get_allocation(widget, &rect);
  return rect;
}

// Compares GTK's allocation, which is in logical pixels.
bool placed_at(GtkWidget* widget, int x, int y, int width, int height) {
  const auto rect = allocation(widget);
  return rect.x == x && rect.y == y && rect.width == width && rect.height == height;
}

void check_two_views_follow_resize(int expected_scale) {
  AppOptions options;
  // Given before the app exists, so every window's resizes pass through side_by_side.
  options.window_listeners.push_back(side_by_side);
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    auto window = make_window(
        ref, "main", 400, 300,
        {{fw::new_view_builder("left", fw::ViewContent::external(*fw::parse_url("about:blank"))),
          {0, 0, kRailWidth, 300}},
         {fw::new_view_builder("right", fw::ViewContent::external(*fw::parse_url("about:blank"))),
          {kRailWidth, 0, 336, 300}}});
    auto* left = view_widget(ref, "left");
    auto* right = view_widget(ref, "right");
    ASSERT_TRUE(wait_until([&] { return placed_at(right, 64, 0, 336, 300); }))
        << allocation(right).x << "," << allocation(right).y << " " << allocation(right).width
        << "x" << allocation(right).height;

    const auto scale = fw::read_scale_factor(window);
    ASSERT_TRUE(scale.ok());
    EXPECT_EQ(*scale, expected_scale);
    const auto size = fw::read_window_size(window);
    ASSERT_TRUE(size.ok());
    // The window size is in physical pixels: 400 logical at scale 2 reads 800.
    EXPECT_EQ(size->width, 400u * expected_scale);
    EXPECT_EQ(size->height, 300u * expected_scale);
    EXPECT_TRUE(placed_at(left, 0, 0, 64, 300));
    EXPECT_TRUE(placed_at(right, 64, 0, 336, 300));

    // gtk_window_resize takes logical pixels; right is expected at 700 - 64 = 636 wide.
    gtk_window_resize(native_window(ref, "main"), 700, 500);
    ASSERT_TRUE(wait_until([&] { return placed_at(right, 64, 0, 636, 500); }))
        << allocation(right).width << "x" << allocation(right).height;
    EXPECT_TRUE(placed_at(left, 0, 0, 64, 500));
    const auto resized = fw::read_window_size(window);
    ASSERT_TRUE(resized.ok());
    EXPECT_EQ(resized->width, 700u * expected_scale);
    EXPECT_EQ(resized->height, 500u * expected_scale);

    // Shrinking works too: the views' requests never hold the window open.
    gtk_window_resize(native_window(ref, "main"), 300, 200);
    // 300 - 64 = 236.
    EXPECT_TRUE(wait_until([&] { return placed_at(right, 64, 0, 236, 200); }))
        << allocation(right).width << "x" << allocation(right).height;
  });
}

TEST(GtkWindow, TwoViewsSideBySideFollowResize) {
  const char* scale = std::getenv("GDK_SCALE");
  // Falls back to 1 when GDK_SCALE is unset.
  check_two_views_follow_resize(scale != nullptr ? std::atoi(scale) : 1);
}

TEST(GtkWindow, TwoViewsSideBySideAtScaleTwo) {
  // Runs the test above in a fresh process with GDK_SCALE set in its environment.
  EXPECT_EQ(run_self("GtkWindow.TwoViewsSideBySideFollowResize", {{"GDK_SCALE", "2"}}), 0);
}

TEST(GtkWindow, HiddenWindowReportsItsDefaultSizeAndMinimum) {
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    fw::WindowBuilder spec;
    spec.label = "main";
    spec.title = "Hidden";
    spec.inner_size = {640, 480};
    spec.min_inner_size = fw::LogicalSize{480, 360};
    spec.visible = false;
    auto window = fw::build_window(ref, spec);
    ASSERT_TRUE(window.ok());
    auto* native = native_window(ref, "main");
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(native)));
    EXPECT_STREQ(gtk_window_get_title(native), "Hidden");
    const auto size = fw::read_window_size(*window);
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(*size, (fw::PhysicalSize{640, 480}));

    ASSERT_TRUE(fw::show_window(*window).ok());
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(native)) != 0; }));
    const auto size_now = [&] {
      std::pair<int, int> wh{0, 0};
      gtk_window_get_size(native, &wh.first, &wh.second);
      return wh;
    };
    const auto shown_size = size_now();
    ASSERT_EQ(shown_size, std::make_pair(640, 480));
    // Any answer to the resize moves away from the shown size; the minimum decides where to.
    gtk_window_resize(native, 100, 100);
    ASSERT_TRUE(wait_until([&] { return size_now() != shown_size; }));
    // The requested 100 x 100 is below the minimum, so the window settles at 480 x 360.
    EXPECT_EQ(size_now(), std::make_pair(480, 360));
  });
}

TEST(GtkWindow, DefaultIconComesFromTheContextsRawImage) {
  // 2 x 1 pixels: opaque red, half-transparent blue.
  static const std::vector<std::uint8_t> pixels{255, 0, 0, 255, 0, 0, 255, 128};
  AppOptions options;
  // 2 x 1 pixels at 4 bytes each (RGBA) fill the 8 bytes.
  options.window_icon = fw::RawImage{2, 1, pixels};
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef&) {
    // The list is new but its icons are not, so only the list is freed.
    GList* icons = gtk_window_get_default_icon_list();
    ASSERT_EQ(g_list_length(icons), 1u);
    auto* icon = static_cast<GdkPixbuf*>(icons->data);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 2);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 1);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
    const guint8* data = gdk_pixbuf_read_pixels(icon);
    // For 2 x 1 RGBA the first 8 bytes are the whole image, and they must match unconverted.
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + 8), pixels);
    g_list_free(icons);
  });
}

TEST(GtkWindow, RefusedCloseRequestHidesTheWindowAndKeepsItsViews) {
  int close_requests = 0;
  AppOptions options;
  // Counts each close request, hides the window and vetoes the close.
  options.window_listeners.push_back([&](const fw::Window& window, const fw::WindowEvent& event) {
    if (event.kind != fw::WindowEvent::Kind::CloseRequested) return;
    ++close_requests;
    (void)fw::hide_window(window);
    fw::veto_close(event);
  });
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    auto window = make_window(
        ref, "main", 300, 200,
        {{fw::new_view_builder("page", fw::ViewContent::external(*fw::parse_url("about:blank"))),
          {0, 0, 300, 200}}});
    auto* native = native_window(ref, "main");
    ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(native)) != 0; }));
    // Closes the window the way a user's close button does.
    gtk_window_close(native);
    ASSERT_TRUE(wait_until([&] { return close_requests == 1; }));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(native)));
    // The same native window is still registered, so it was not rebuilt.
    EXPECT_EQ(native_window(ref, "main"), native);
    EXPECT_NE(web_view(ref, "page"), nullptr);

    // Unminimize, show and focus must each succeed on the hidden window.
    ASSERT_TRUE(fw::unminimize_window(window).ok());
    ASSERT_TRUE(fw::show_window(window).ok());
    ASSERT_TRUE(fw::focus_window(window).ok());
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(native)));
  });
}

TEST(GtkWindow, UnrefusedCloseRequestDestroysTheWindow) {
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 300, 200,
                {{fw::new_view_builder("page", fw::ViewContent::external(*fw::parse_url("about:blank"))),
                  {0, 0, 300, 200}}});
    auto* native = native_window(ref, "main");
    // GLib sets watched to null when the window is finalized.
    gpointer watched = native;
    g_object_add_weak_pointer(G_OBJECT(native), &watched);
    gtk_window_close(native);
    EXPECT_TRUE(wait_until([&] { return watched == nullptr; }));
    EXPECT_FALSE(fw::find_window(ref, "main").has_value());
    // Unregistered only while the window still exists; once finalized, GLib has already dropped
    // the weak pointer.
    if (watched != nullptr) g_object_remove_weak_pointer(G_OBJECT(watched), &watched);
  });
}

}  // namespace
}  // namespace fw_gtk_test
