#pragma once
// The arguments text of a page call, bounded before and while it is parsed: any page can send
// one, so neither its size nor its nesting may cost the main thread more than a bounded walk.
#include <cstddef>
#include <string>
#include <string_view>

#include "fw/command.hpp"
#include "fw/result.hpp"

namespace fw::detail {

inline constexpr std::size_t kMaxArgsBytes = std::size_t{4} << 20;
// The arguments object is level 1.
inline constexpr int kMaxArgsDepth = 128;

// "Command <name> has arguments larger than <kMaxArgsBytes> bytes"; the page-side bridge
// gives the same text when it stops such a call before sending it.
std::string args_too_large_error(std::string_view name);

Status check_args_size(std::string_view name, std::string_view text);

// One JSON object, at most kMaxArgsDepth levels deep, or the bridge's argument error.
Result<Json> parse_page_args(std::string_view name, std::string_view text);

}  // namespace fw::detail
