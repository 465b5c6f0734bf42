/*
 * Parses and prints version strings of the form major.minor.patch with an optional "-pre-release"
 * and "+build" suffix. parse_version peels the suffixes off from the right and checks each with
 * valid_identifiers, then reads the three numbers with parse_number. Any failure returns an error
 * that quotes the text and gives the reason. format_version writes the fields back in the same
 * order and leaves out empty suffixes.
 */
#include "fw/semver.hpp"

#include <charconv>
#include <limits>
#include <optional>

namespace fw {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) {
  for (const char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// A numeric part: digits only, no leading zero unless it is "0", and it must fit.
std::optional<std::uint64_t> parse_number(std::string_view s) {
  // "01" and "" are rejected here, while "0" alone is accepted.
  if (s.empty() || !all_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  // from_chars reports a value above the uint64 range as an error, so a 21-digit number fails
  // rather than wrapping.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; numeric pre-release identifiers
// carry no leading zero.
bool valid_identifiers(std::string_view s, bool numeric_without_leading_zero) {
  if (s.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const auto dot = s.find('.', start);
    // For "a.b" the first pass takes "a" (dot at 1), and the next starts at 2 and takes the rest
    // up to npos.
    const auto part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Catches "a..b", a leading dot and a trailing dot.
    if (part.empty()) return false;
    for (const char c : part) {
      if (!is_identifier_char(c)) return false;
    }
    // Only the pre-release passes true, so build "001" is accepted while pre-release "001" is not;
    // "0" alone is fine in both.
    if (numeric_without_leading_zero && all_digits(part) && part.size() > 1 && part.front() == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  const auto bad = [text](const char* why) {
    return make_error("invalid version \"" + std::string(text) + "\": " + why);
  };
  Version v;
  std::string_view core = text;
  // '+' is split off first, so a '-' inside build metadata, as in "1.0.0+x-y", is not read as a
  // pre-release.
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
    if (!valid_identifiers(v.build, false)) return bad("malformed build metadata");
  }
  // The first '-' ends the core and later ones belong to the pre-release, so "1.0.0-rc-1" gives
  // pre "rc-1".
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
    if (!valid_identifiers(v.pre, true)) return bad("malformed pre-release");
  }
  std::uint64_t* const parts[] = {&v.major, &v.minor, &v.patch};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto dot = core.find('.', start);
    const bool last = i == 2;
    if (last != (dot == std::string_view::npos)) return bad("expected major.minor.patch");
    const auto number = parse_number(core.substr(start, last ? std::string_view::npos : dot - start));
    if (!number) return bad("malformed number");
    *parts[i] = *number;
    start = dot + 1;
  }
  return v;
}

std::string format_version(const Version& version) {
  std::string out = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                    std::to_string(version.patch);
  // Empty fields are left out, so a version parsed from valid text prints back as the same text.
  if (!version.pre.empty()) out += "-" + version.pre;
  if (!version.build.empty()) out += "+" + version.build;
  return out;
}

}  // namespace fw
