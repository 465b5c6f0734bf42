/*
 * Produces the macOS launch agent as text, and its file path, without writing anything.
 * launch_agent_plist escapes the label and each argument, keeps the arguments in order under
 * ProgramArguments and sets RunAtLoad. launch_agent_path puts <label>.plist under the home's
 * Library/LaunchAgents.
 */
#include "core/autostart/launch_agent.hpp"

#include "fw/escape.hpp"

namespace fw::detail {

// All five XML special characters are replaced, so the text is fit for element content; for
// example a&b becomes a&amp;b.
std::string xml_escape(std::string_view text) {
  static constexpr CharEscape kEscapes[] = {
      {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}};
  return escaped(text, kEscapes);
}

std::string launch_agent_plist(std::string_view label, const std::vector<std::string>& program_arguments) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "  <key>Label</key>\n"
      "  <string>" + xml_escape(label) + "</string>\n"
      "  <key>ProgramArguments</key>\n"
      "  <array>\n";
  for (const auto& arg : program_arguments) out += "    <string>" + xml_escape(arg) + "</string>\n";
  out +=
      "  </array>\n"
      "  <key>RunAtLoad</key>\n"
      "  <true/>\n"
      "</dict>\n"
      "</plist>\n";
  return out;
}

std::filesystem::path launch_agent_path(const std::filesystem::path& home, std::string_view label) {
  return home / "Library" / "LaunchAgents" / (std::string(label) + ".plist");
}

}  // namespace fw::detail
