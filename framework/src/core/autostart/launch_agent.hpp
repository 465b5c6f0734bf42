#pragma once
// The macOS launch agent that starts the program at login, kept here as data.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fw::detail {

std::string xml_escape(std::string_view text);
// A property list: Label, ProgramArguments, RunAtLoad true.
std::string launch_agent_plist(std::string_view label, const std::vector<std::string>& program_arguments);
// <home>/Library/LaunchAgents/<label>.plist
std::filesystem::path launch_agent_path(const std::filesystem::path& home, std::string_view label);

}  // namespace fw::detail
