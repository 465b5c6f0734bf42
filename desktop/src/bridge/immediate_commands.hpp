#pragma once
// Commands that run to their end inside the dispatcher's call.
#include <cstdint>
#include <string>

#include "fw/command.hpp"

namespace quorvane {

void notify_command(const fw::CommandCall& call);
void set_unread_command(const fw::CommandCall& call);
void print_page_command(const fw::CommandCall& call);

std::string unread_tooltip(std::uint32_t count);
// The strip script that shows the unread count on the site's entry.
std::string site_badge_script(std::uint32_t count);

}  // namespace quorvane
