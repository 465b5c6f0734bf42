/*
 * Puts a backslash before each input character found in the given set of specials and copies every
 * other byte unchanged. The two public functions differ only in that set, so "a+b" becomes "a\+b"
 * under both.
 */
#include "url_pattern/escaping.hpp"

namespace fw::url_pattern_detail {
namespace {

std::string escape_with(std::string_view input, std::string_view specials) {
  std::string result;
  result.reserve(input.size());
  for (const char c : input) {
    if (specials.find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

}  // namespace

std::string escape_regexp_string(std::string_view input) {
  return escape_with(input, ".+*?^${}()[]|/\\");
}

std::string escape_pattern_string(std::string_view input) {
  return escape_with(input, "+*?:{}()\\");
}

}  // namespace fw::url_pattern_detail
