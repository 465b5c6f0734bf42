#include "fw/glob.hpp"

#include <optional>

#include "fw/utf8.hpp"

namespace fw {
namespace {

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto next = utf8::decode(text, pos);
  pos += next.length;
  return next.code_point;
}

// Matches the class starting at `pos` (just after "["); nullopt when it is not closed.
std::optional<bool> match_class(std::string_view pattern, std::size_t& pos, char32_t c) {
  std::size_t p = pos;
  bool negated = false;
  if (p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^')) {
    negated = true;
    ++p;
  }
  bool matched = false;
  bool first = true;
  while (p < pattern.size() && (pattern[p] != ']' || first)) {
    first = false;
    if (pattern[p] == '\\' && p + 1 < pattern.size()) ++p;
    const char32_t low = next_code_point(pattern, p);
    char32_t high = low;
    if (p + 1 < pattern.size() && pattern[p] == '-' && pattern[p + 1] != ']') {
      ++p;
      if (pattern[p] == '\\' && p + 1 < pattern.size()) ++p;
      high = next_code_point(pattern, p);
    }
    matched = matched || (c >= low && c <= high);
  }
  if (p >= pattern.size()) return std::nullopt;
  pos = p + 1;
  return matched != negated;
}

// Matches one non-star pattern element against `c`, advancing `pos` past it on success.
bool match_one(std::string_view pattern, std::size_t& pos, char32_t c) {
  std::size_t p = pos;
  if (pattern[p] == '?') {
    pos = p + 1;
    return true;
  }
  if (pattern[p] == '[') {
    std::size_t after = p + 1;
    if (const auto matched = match_class(pattern, after, c)) {
      if (*matched) pos = after;
      return *matched;
    }
    // An unclosed "[" stands for itself.
  } else if (pattern[p] == '\\' && p + 1 < pattern.size()) {
    ++p;
  }
  if (next_code_point(pattern, p) != c) return false;
  pos = p;
  return true;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::optional<std::size_t> star_p;
  std::size_t star_t = 0;
  // Backtracking to the last star only is enough: earlier stars can never need to take more.
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = ++p;
      star_t = t;
      continue;
    }
    std::size_t next_t = t;
    const char32_t c = next_code_point(text, next_t);
    if (p < pattern.size() && match_one(pattern, p, c)) {
      t = next_t;
      continue;
    }
    if (!star_p) return false;
    next_code_point(text, star_t);
    t = star_t;
    p = *star_p;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace fw
