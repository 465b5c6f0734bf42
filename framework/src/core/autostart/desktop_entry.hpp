#pragma once
// The XDG autostart entry: a desktop entry whose Exec line runs the program with its arguments.
#include <string>
#include <string_view>
#include <vector>

namespace fw::detail {

// One argument as the Exec key wants it: in double quotes, with ", `, $ and \ escaped and
// % written as %%.
std::string quote_exec_argument(std::string_view arg);
// The Exec line for argv, already escaped for a string value of the entry file.
std::string exec_value(const std::vector<std::string>& argv);
// The whole autostart entry file.
std::string autostart_entry(std::string_view name, const std::vector<std::string>& argv);

}  // namespace fw::detail
