#pragma once
// Reads an entry file the way a desktop does, written from the Desktop Entry rules and not
// from our writer: first the escapes of string values, then the Exec quoting, then %%.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::testing {

inline std::optional<std::string> unescape_string_value(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out.push_back(value[i]);
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      default: return std::nullopt;
    }
  }
  return out;
}

// Field codes other than %% are refused: the writer must never produce one.
inline std::optional<std::string> expand_percent(const std::string& arg) {
  std::string out;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (arg[i] != '%') {
      out.push_back(arg[i]);
      continue;
    }
    if (i + 1 == arg.size() || arg[i + 1] != '%') return std::nullopt;
    out.push_back('%');
    ++i;
  }
  return out;
}

inline std::optional<std::vector<std::string>> parse_exec(std::string_view value) {
  const auto line = unescape_string_value(value);
  if (!line) return std::nullopt;
  std::vector<std::string> argv;
  std::size_t i = 0;
  while (i < line->size()) {
    if ((*line)[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    if ((*line)[i] == '"') {
      ++i;
      for (;;) {
        if (i == line->size()) return std::nullopt;  // unterminated
        const char c = (*line)[i++];
        if (c == '"') break;
        if (c == '\\') {
          if (i == line->size()) return std::nullopt;
          const char next = (*line)[i++];
          if (next != '"' && next != '`' && next != '$' && next != '\\') return std::nullopt;
          arg.push_back(next);
        } else {
          arg.push_back(c);
        }
      }
      if (i < line->size() && (*line)[i] != ' ') return std::nullopt;
    } else {
      while (i < line->size() && (*line)[i] != ' ') arg.push_back((*line)[i++]);
    }
    const auto expanded = expand_percent(arg);
    if (!expanded) return std::nullopt;
    argv.push_back(*expanded);
  }
  return argv;
}

// The value of `key` in the [Desktop Entry] group of an entry file.
inline std::optional<std::string> entry_value(std::string_view file, std::string_view key) {
  std::size_t start = 0;
  while (start < file.size()) {
    auto end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    const auto line = file.substr(start, end - start);
    if (line.starts_with(key) && line.substr(key.size()).starts_with("=")) {
      return std::string(line.substr(key.size() + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace fw::testing
