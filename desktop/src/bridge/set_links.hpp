#pragma once
#include <string>
#include <vector>

#include "app/link.hpp"
#include "fw/command.hpp"

namespace quorvane {

// Web links only (url starts with "https://" or "http://"), at most the first 60 of them.
std::vector<Link> keep_usable_links(std::vector<Link> links);
// The strip script that draws `links`.
std::string render_links_script(const std::vector<Link>& links);
// The work of one `set_links` call; runs as a task and answers the call.
void set_links_command(const fw::CommandCall& call);

}  // namespace quorvane
