/*
 * Compiles one URL pattern component and matches input against it. compile_component parses the
 * pattern into parts and generates a regular expression together with its group names and capture
 * layout. It compiles that expression honouring ignore_case and records whether any part is a
 * regexp group. match_result runs the regex and names the captures.
 */
#include "core/url_pattern/component.hpp"

#include "core/url_pattern/generate.hpp"

namespace fw::url_pattern_detail {

Component compile_component(std::string_view input, const EncodingCallback& encode,
                            const PatternOptions& options) {
  const PartList parts = parse_pattern_string(input, options, encode);
  GeneratedRegex generated = generate_regular_expression(parts, options);
  CompiledRegex regex = CompiledRegex::compile(generated.source, options.ignore_case);
  bool has_regexp_groups = false;
  for (const auto& part : parts)
    has_regexp_groups = has_regexp_groups || part.type == PartType::regexp;
  return Component{generate_pattern_string(parts, options),
                   std::move(regex),
                   std::move(generated.names),
                   std::move(generated.capture_of),
                   std::move(generated.empty_is_unset),
                   has_regexp_groups};
}

std::optional<UrlPatternComponentResult> Component::match_result(std::string_view input) const {
  auto captures = regex.exec(input, group_captures);
  if (!captures) return std::nullopt;
  UrlPatternComponentResult result;
  result.input = std::string(input);
  for (std::size_t i = 0; i < group_names.size(); ++i) {
    auto& value = (*captures)[i];
    // Groups flagged empty_is_unset report an empty capture as unset rather than as an empty
    // string.
    if (group_empty_is_unset[i] && value && value->empty()) value.reset();
    result.groups[group_names[i]] = std::move(value);
  }
  return result;
}

bool protocol_component_matches_special_scheme(const Component& protocol) {
  // Returns true if the protocol pattern accepts any one of these six scheme names.
  for (const char* scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.matches(scheme)) return true;
  }
  return false;
}

}  // namespace fw::url_pattern_detail
