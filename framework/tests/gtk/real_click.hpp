#pragma once
// Real X input for the view tests: xdotool moves the pointer and clicks, with keys held.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "gtk_fixture.hpp"

namespace fw_gtk_test {

// Whether xdotool is here; the caller skips its test where it is not (on CI, where every test
// must run, the skip fails it).
inline bool have_xdotool() {
  return std::system("command -v xdotool > /dev/null") == 0;
}

// Clicks the middle of the element that the script expression `element` gives, in the view's
// top frame, holding `keys` (xdotool key names joined by "+", such as "ctrl") if any.
inline void click_element(const fw::AppRef& ref, const std::string& view,
                          const std::string& element, const std::string& keys = "") {
  const auto at =
      run_js(ref, view,
             "const r = (" + element +
                 ").getBoundingClientRect();"
                 "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]");
  ASSERT_TRUE(at.ok) << at.text;
  const auto point = nlohmann::json::parse(at.text);
  GtkWidget* widget = view_widget(ref, view);
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int x = 0;
  int y = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(widget, top, point[0].get<int>(),
                                               point[1].get<int>(), &x, &y));
  int origin_x = 0;
  int origin_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(top), &origin_x, &origin_y);
  // No --sync: it waits for a move that never comes when the pointer is already there.
  std::string command =
      "xdotool mousemove " + std::to_string(origin_x + x) + " " + std::to_string(origin_y + y);
  command += keys.empty() ? " click 1" : " keydown " + keys + " click 1 keyup " + keys;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace fw_gtk_test
