/*
 * Finds the user's home and XDG base folders from the environment, with fallbacks, and finds the
 * Downloads folder from the user-dirs.dirs file under the config folder. downloads_dir resolves
 * the home first, then reads that file line by line, keeping the last XDG_DOWNLOAD_DIR line it can
 * parse. Without such a line it falls back to <home>/Downloads. Every lookup reads the environment
 * or the file afresh.
 */
#include "core/paths/user_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/plugins.hpp"

namespace fw {

namespace fs = std::filesystem;

namespace detail {
namespace {

// An unset variable, or one whose value does not start with '/', gives nothing, so relative values
// fall back to the defaults.
std::optional<fs::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

// An error finding the home is passed on unchanged.
Result<fs::path> base_dir(const char* variable, const char* under_home) {
  if (auto dir = absolute_env(variable)) return *std::move(dir);
  auto home = home_dir();
  if (!home) return home.error();
  return *home / under_home;
}

}  // namespace

Result<fs::path> home_dir() {
  if (auto home = absolute_env("HOME")) return *std::move(home);
  // The password entry is read for the effective user into a fixed buffer. Its home counts only
  // when it is absolute, and any failure of the lookup ends in the same error.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return fs::path(found->pw_dir);
  }
  return make_error("no home folder found");
}

Result<fs::path> config_home() {
  return base_dir("XDG_CONFIG_HOME", ".config");
}
Result<fs::path> data_home() {
  return base_dir("XDG_DATA_HOME", ".local/share");
}
Result<fs::path> cache_home() {
  return base_dir("XDG_CACHE_HOME", ".cache");
}
std::optional<fs::path> runtime_dir() {
  return absolute_env("XDG_RUNTIME_DIR");
}

}  // namespace detail

namespace {

std::string_view trim_front(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The quoted value of one line, with shell backslash escapes undone; nothing if not that form.
std::optional<std::string> quoted_value(std::string_view text) {
  // Text after the closing quote is ignored, and a line with no closing quote is rejected.
  // Example: "$HOME/My \"x\" dir" # note gives $HOME/My "x" dir.
  if (text.empty() || text.front() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return value;
    if (c == '\\' && i + 1 < text.size()) {
      value += text[++i];
      continue;
    }
    value += c;
  }
  return std::nullopt;
}

// "$HOME/..." or an absolute path; other forms are not ours to expand.
std::optional<fs::path> parse_download_line(std::string_view line, const fs::path& home) {
  // Example: XDG_DOWNLOAD_DIR="$HOME/Downloads" gives <home>/Downloads and "$HOME" alone gives
  // <home>, while "$HOMEDIR/x" and "~/x" give nothing.
  constexpr std::string_view key = "XDG_DOWNLOAD_DIR";
  line = trim_front(line);
  if (!line.starts_with(key)) return std::nullopt;
  line = trim_front(line.substr(key.size()));
  if (line.empty() || line.front() != '=') return std::nullopt;
  const auto value = quoted_value(trim_front(line.substr(1)));
  if (!value) return std::nullopt;
  constexpr std::string_view home_var = "$HOME";
  if (value->starts_with(home_var)) {
    const std::string_view rest = std::string_view(*value).substr(home_var.size());
    if (rest.empty()) return home;
    if (rest.front() != '/') return std::nullopt;
    return home / fs::path(rest.substr(1));
  }
  if (value->starts_with('/')) return fs::path(*value);
  return std::nullopt;
}

std::optional<fs::path> xdg_download_dir(const fs::path& home) {
  const auto config = detail::config_home();
  if (!config) return std::nullopt;
  // A missing or unreadable file reads no lines and so gives nothing.
  std::ifstream file(*config / "user-dirs.dirs");
  std::optional<fs::path> found;
  std::string line;
  while (std::getline(file, line)) {
    // The file is sourced by shells: the last assignment wins.
    if (auto dir = parse_download_line(line, home)) found = std::move(dir);
  }
  return found;
}

}  // namespace

// XDG_DOWNLOAD_DIR from user-dirs.dirs when it names one, else ~/Downloads.
Result<fs::path> downloads_dir() {
  const auto home = detail::home_dir();
  if (!home) return home.error();
  if (auto dir = xdg_download_dir(*home)) {
    // A trailing slash leaves an empty file name: "/home/u/Dl/" becomes "/home/u/Dl", while "/" is
    // kept as it is.
    fs::path normal = dir->lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
    return normal;
  }
  // This fallback is returned without checking that the folder exists.
  return *home / "Downloads";
}

}  // namespace fw
