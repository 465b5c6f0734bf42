/*
 * Turns one part list into two outputs. generate_regular_expression emits an anchored PCRE2 source
 * and, for every non-fixed part, records its name, its capture number and whether an empty capture
 * means unset. Capture numbers skip the groups inside translated regexp parts.
 * generate_pattern_string rebuilds pattern text, adding braces or backslashes only where the plain
 * form would parse back differently.
 */
#include "url_pattern/generate.hpp"

#include "fw/utf8.hpp"
#include "url_pattern/code_points.hpp"
#include "url_pattern/escaping.hpp"
#include "url_pattern/js_regex.hpp"

namespace fw::url_pattern_detail {
namespace {

// JavaScript's "." stops at line terminators; PCRE2's only at its newline convention.
constexpr std::string_view k_pcre_full_wildcard = "[^\\n\\r\\x{2028}\\x{2029}]*";

// With delimiter "/" this yields "[^\/]+?", a lazy run of non-delimiter characters. Every
// delimiter character is escaped, because escape_regexp_string treats "/" as special.
std::string pcre_segment_wildcard(const PatternOptions& options) {
  if (options.delimiter.empty()) return "(?s:.)+?";  // JavaScript's "[^]" is any code point
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

}  // namespace

GeneratedRegex generate_regular_expression(const PartList& parts, const PatternOptions& options) {
  GeneratedRegex out;
  std::string& result = out.source;
  result = "^";
  // Starts at 1 because capture 0 is the whole match.
  unsigned next_capture = 1;
  // Shared by every regexp part in this list, so named groups from different parts get distinct
  // generated names.
  unsigned group_names = 0;
  for (const auto& part : parts) {
    const auto modifier = std::string(modifier_to_string(part.modifier));
    if (part.type == PartType::fixed_text) {
      if (part.modifier == Modifier::none) {
        result += escape_regexp_string(part.value);
      } else {
        result += "(?:" + escape_regexp_string(part.value) + ")" + modifier;
      }
      continue;
    }
    out.names.push_back(part.name);
    out.capture_of.push_back(next_capture);
    // Only the bare "(...)?" form can capture an empty string on a skipped pass; a prefixed or
    // suffixed form sits inside a non-capturing group.
    out.empty_is_unset.push_back(part.modifier == Modifier::optional && part.prefix.empty() &&
                                 part.suffix.empty());
    std::string regexp_value;
    unsigned inner_captures = 0;
    if (part.type == PartType::segment_wildcard) {
      regexp_value = pcre_segment_wildcard(options);
    } else if (part.type == PartType::full_wildcard) {
      regexp_value = k_pcre_full_wildcard;
    } else {
      // captures counts the groups inside the user's expression, so the next part's capture number
      // skips past them.
      auto translated = translate_js_regex(part.value, group_names);
      regexp_value = std::move(translated.pcre);
      inner_captures = translated.captures;
    }
    const auto prefix = escape_regexp_string(part.prefix);
    const auto suffix = escape_regexp_string(part.suffix);
    if (part.prefix.empty() && part.suffix.empty()) {
      if (part.modifier == Modifier::none || part.modifier == Modifier::optional) {
        result += "(" + regexp_value + ")" + modifier;
      } else {
        // For "+" and "*" the modifier goes inside the capture, so one capture spans all
        // repetitions.
        result += "((?:" + regexp_value + ")" + modifier + ")";
      }
      next_capture += 1 + inner_captures;
      continue;
    }
    if (part.modifier == Modifier::none || part.modifier == Modifier::optional) {
      // Example: prefix "/", segment wildcard, optional, delimiter "/" gives "(?:\/([^\/]+?))?"
      // and uses one capture.
      result += "(?:" + prefix + "(" + regexp_value + ")" + suffix + ")" + modifier;
      next_capture += 1 + inner_captures;
      continue;
    }
    // The regular expression appears twice: first element, then each repetition after a separator.
    result += "(?:" + prefix + "((?:" + regexp_value + ")(?:" + suffix + prefix +
              "(?:" + regexp_value + "))*)" + suffix + ")";
    // zero_or_more makes the whole repeated block optional; one_or_more leaves it required.
    if (part.modifier == Modifier::zero_or_more) result += "?";
    // regexp_value is written twice, so its inner groups are counted twice.
    next_capture += 1 + 2 * inner_captures;
  }
  result += "$";
  return out;
}

std::string generate_pattern_string(const PartList& parts, const PatternOptions& options) {
  std::string result;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    const auto modifier = modifier_to_string(part.modifier);
    if (part.type == PartType::fixed_text) {
      if (part.modifier == Modifier::none) {
        result += escape_pattern_string(part.value);
      } else {
        result += "{" + escape_pattern_string(part.value) + "}";
        result += modifier;
      }
      continue;
    }
    // Names starting with a digit are automatic ones and are written with no ":name".
    const bool custom_name =
        !part.name.empty() && !is_ascii_digit(static_cast<unsigned char>(part.name[0]));
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // A named segment wildcard followed directly by text that could extend it needs braces. ":id"
    // then "x" would read back as ":idx", and ":id" then "(...)" would give id that regexp.
    if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
        part.modifier == Modifier::none && next != nullptr && next->prefix.empty() &&
        next->suffix.empty()) {
      if (next->type == PartType::fixed_text) {
        if (!next->value.empty()) {
          needs_grouping = is_identifier_part(utf8::decode(next->value, 0).code_point);
        }
      } else {
        needs_grouping =
            !next->name.empty() && is_ascii_digit(static_cast<unsigned char>(next->name[0]));
      }
    }
    // Fixed text ending in the options' prefix character would otherwise be taken as this part's
    // prefix on a re-parse.
    if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
        previous->type == PartType::fixed_text && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.back() == options.prefix[0]) {
      needs_grouping = true;
    }
    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::regexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::segment_wildcard && !custom_name) {
      result += "(" + segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::full_wildcard) {
      // A bare "*" is used only where it cannot read as a modifier of what precedes it. After a
      // plain ":a" it would, so the explicit wildcard expression is written instead.
      if (!custom_name &&
          (previous == nullptr || previous->type == PartType::fixed_text ||
           previous->modifier != Modifier::none || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(" + std::string(k_full_wildcard_regexp) + ")";
      }
    }
    if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty()) {
      // A suffix starting with an identifier character would be read as part of the name, so it
      // gets a backslash.
      if (is_identifier_part(utf8::decode(part.suffix, 0).code_point)) result += "\\";
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    result += modifier;
  }
  return result;
}

}  // namespace fw::url_pattern_detail
