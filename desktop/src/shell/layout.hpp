#pragma once
// Placing and switching the views of the window `main`. None of these reports an error.
#include <string>

#include "fw/app.hpp"

namespace quorvane {

void relayout_main_window(const fw::AppRef& app);
// Runs as one step on the main thread and returns once the switch is done.
void show_view(const fw::AppRef& app, const std::string& label);
void eval_in_rail(const fw::AppRef& app, std::string script);
void show_main_window(const fw::AppRef& app);
void open_site_path(const fw::AppRef& app, const std::string& path);

// The strip id of a content view's label: `quorva`, or the label without its "bm-" prefixes.
std::string strip_id_of_label(const std::string& label);

}  // namespace quorvane
