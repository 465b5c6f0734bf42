#pragma once
// Opening a strip entry: the site view, a link in the browser, or a link in its own view.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fw/app.hpp"
#include "fw/command.hpp"

namespace quorvane {

void open_link_command(const fw::CommandCall& call);
void rail_action_command(const fw::CommandCall& call);
void open_link_by_id(const fw::AppRef& app, const std::string& id);
// Brings the window `main` forward with the view on show before; a link view that rested
// meanwhile loads its link again.
void show_main_window_with_its_view(const fw::AppRef& app);

// One optional sign then ASCII digits, within the signed 64-bit range; "007" reads as 7.
std::optional<std::int64_t> parse_link_id(std::string_view text);

}  // namespace quorvane
