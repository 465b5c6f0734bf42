#include "core/autostart/desktop_entry.hpp"

#include "fw/escape.hpp"

namespace fw::detail {
namespace {

// The escapes of a string value, applied to the whole value after the Exec quoting: a
// backslash from the quoting becomes two in the file.
constexpr CharEscape kStringValueEscapes[] = {
    {'\\', "\\\\"}, {'\n', "\\n"}, {'\t', "\\t"}, {'\r', "\\r"}};
// Inside the Exec key's double quotes.
constexpr CharEscape kExecArgumentEscapes[] = {
    {'"', "\\\""}, {'`', "\\`"}, {'$', "\\$"}, {'\\', "\\\\"}, {'%', "%%"}};

std::string escape_string_value(std::string_view text) {
  return escaped(text, kStringValueEscapes);
}

}  // namespace

std::string quote_exec_argument(std::string_view arg) {
  std::string out = "\"";
  append_escaped(out, arg, kExecArgumentEscapes);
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
