#pragma once
// The JSON forms of the link list: read from a page, written for the strip.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/link.hpp"
#include "fw/result.hpp"

namespace quorvane {

// Reads a JSON array of links (objects, or arrays of six or seven values). The error is the
// reader's description of the first fault.
fw::Result<std::vector<Link>> read_link_list(const nlohmann::json& value);
// Compact JSON: seven members per link in field order, no blanks, non-ASCII left as UTF-8.
std::string write_link_list(const std::vector<Link>& links);

}  // namespace quorvane
