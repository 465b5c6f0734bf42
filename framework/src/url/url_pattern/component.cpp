/*
 * Compiles one URL pattern component and matches input against it. compile_component parses the
 * pattern into parts, turns them into an expression and its group table, and chooses a shortcut
 * when the parts are a fixed text or a lone "*". matches() tries that shortcut first and runs the
 * expression only when the shortcut can't decide. match_result() always runs the expression and
 * builds the named groups from its captures.
 */
#include "url_pattern/component.hpp"

#include "url_pattern/generate.hpp"

namespace fw::url_pattern_detail {
namespace {

// A lone "*", maybe between fixed text (as "/*" in a path); the text must match case for case.
bool is_lone_full_wildcard(const PartList& parts, bool ignore_case) {
  // The prefix and suffix are compared byte for byte in matches(), so they are allowed only when
  // the match is case-sensitive.
  if (parts.size() != 1) return false;
  const Part& part = parts.front();
  const bool plain = part.prefix.empty() && part.suffix.empty();
  return part.type == PartType::full_wildcard && part.modifier == Modifier::none &&
         (plain || !ignore_case);
}

bool is_fixed_text(const PartList& parts) {
  if (parts.empty()) return true;
  if (parts.size() != 1) return false;
  return parts.front().type == PartType::fixed_text && parts.front().modifier == Modifier::none;
}

// Decided here only for ASCII; the expression answers the rest (UTF-8 checks, U+2028/U+2029).
std::optional<bool> ascii_line_matches(std::string_view input) {
  // A line terminator seen before any non-ASCII byte decides false; the first non-ASCII byte hands
  // the question to the expression.
  for (const char c : input) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if (c == '\n' || c == '\r') return false;
  }
  return true;
}

}  // namespace

Component compile_component(std::string_view input, const EncodingCallback& encode,
                            const PatternOptions& options) {
  const PartList parts = parse_pattern_string(input, options, encode);
  GeneratedRegex generated = generate_regular_expression(parts, options);
  CompiledRegex regex = CompiledRegex::compile(generated.source, options.ignore_case);
  bool has_regexp_groups = false;
  // The component has regexp groups when any one of its parts is a custom regexp.
  for (const auto& part : parts)
    has_regexp_groups = has_regexp_groups || part.type == PartType::regexp;
  Component component{generate_pattern_string(parts, options),
                      std::move(regex),
                      std::move(generated.names),
                      std::move(generated.capture_of),
                      std::move(generated.empty_is_unset),
                      has_regexp_groups,
                      MatchShortcut::none,
                      {},
                      {}};
  // An ignore_case pattern can't take the exact shortcut, because its text must match in any case,
  // so it goes through the expression.
  if (is_lone_full_wildcard(parts, options.ignore_case)) {
    component.shortcut = MatchShortcut::any_line;
    component.exact_text = parts.front().prefix;
    component.wildcard_suffix = parts.front().suffix;
  } else if (!options.ignore_case && is_fixed_text(parts)) {
    component.shortcut = MatchShortcut::exact;
    // With no parts, exact_text stays empty and only the empty input matches.
    if (!parts.empty()) component.exact_text = parts.front().value;
  }
  return component;
}

bool Component::matches(std::string_view input) const {
  switch (shortcut) {
    case MatchShortcut::exact:
      return input == exact_text;
    case MatchShortcut::any_line: {
      const auto& prefix = exact_text;
      // The size check stops the prefix and suffix from overlapping: with prefix "/" and suffix
      // "/", the input "/" starts and ends with "/" yet fails.
      if (input.size() < prefix.size() + wildcard_suffix.size() || !input.starts_with(prefix) ||
          !input.ends_with(wildcard_suffix)) {
        return false;
      }
      const auto middle =
          input.substr(prefix.size(), input.size() - prefix.size() - wildcard_suffix.size());
      if (const auto decided = ascii_line_matches(middle)) return *decided;
      break;
    }
    case MatchShortcut::none:
      break;
  }
  // Reached when there is no shortcut, or when the wildcard's middle holds non-ASCII bytes.
  return regex.matches(input);
}

std::optional<UrlPatternComponentResult> Component::match_result(std::string_view input) const {
  // The captures come back in the order of group_names, each one looked up by its capture number
  // in group_captures.
  auto captures = regex.exec(input, group_captures);
  if (!captures) return std::nullopt;
  UrlPatternComponentResult result;
  result.input = std::string(input);
  for (std::size_t i = 0; i < group_names.size(); ++i) {
    auto& value = (*captures)[i];
    // For a group flagged in group_empty_is_unset, an empty capture is reported as unset instead
    // of as "".
    if (group_empty_is_unset[i] && value && value->empty()) value.reset();
    result.groups[group_names[i]] = std::move(value);
  }
  return result;
}

bool protocol_component_matches_special_scheme(const Component& protocol) {
  // Checks the protocol pattern against each special scheme; a pattern such as "http{s}?" counts
  // as special.
  for (const char* scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.matches(scheme)) return true;
  }
  return false;
}

}  // namespace fw::url_pattern_detail
