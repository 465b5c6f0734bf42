#pragma once
// Placing and switching the views of the window `main`. None of these reports an error.
#include <string>

#include "fw/app.hpp"
#include "fw/window.hpp"

namespace quorvane {

// The strip's width while the link list is not empty; it takes no room while the list is empty.
inline constexpr double kStripWidth = 64;
// Where a new link view starts, until the layout that follows its creation places it.
inline constexpr fw::LogicalPosition kLinkViewStartPosition{kStripWidth, 0};
inline constexpr fw::LogicalSize kLinkViewStartSize{800, 600};

void relayout_main_window(const fw::AppRef& app);
// Runs as one step on the main thread and returns once the switch is done.
void show_view(const fw::AppRef& app, const std::string& label);
void eval_in_rail(const fw::AppRef& app, std::string script);
// The strip script that marks the entry of the content view `label`.
std::string rail_active_script(const std::string& label);
void show_main_window(const fw::AppRef& app);
void open_site_path(const fw::AppRef& app, const std::string& path);

}  // namespace quorvane
