#include "core/autostart/desktop_entry.hpp"

namespace fw::detail {
namespace {

// The escapes of a string value, applied to the whole value after the Exec quoting: a
// backslash from the quoting becomes two in the file.
std::string escape_string_value(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string quote_exec_argument(std::string_view arg) {
  std::string out = "\"";
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string exec_value(const std::vector<std::string>& argv) {
  std::string line;
  for (const auto& arg : argv) {
    if (!line.empty()) line.push_back(' ');
    line += quote_exec_argument(arg);
  }
  return escape_string_value(line);
}

std::string autostart_entry(std::string_view name, const std::vector<std::string>& argv) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" + escape_string_value(name) + "\n"
         "Exec=" + exec_value(argv) + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace fw::detail
