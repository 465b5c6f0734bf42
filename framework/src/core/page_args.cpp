// Bounded parsing of a page call's arguments.
#include "core/page_args.hpp"

namespace fw::detail {

std::string args_too_large_error(std::string_view name) {
  std::string text = "Command ";
  text.append(name).append(" has arguments larger than ");
  text.append(std::to_string(kMaxArgsBytes)).append(" bytes");
  return text;
}

Status check_args_size(std::string_view name, std::string_view text) {
  if (text.size() > kMaxArgsBytes) return make_error(args_too_large_error(name));
  return {};
}

Result<Json> parse_page_args(std::string_view name, std::string_view text) {
  // The parser keeps its own stack, but anything that walks the value later (copies, dumps,
  // comparisons) recurses once per level; a container deeper than the limit is left out of
  // the value and fails the call.
  bool too_deep = false;
  const auto limit_depth = [&too_deep](int depth, Json::parse_event_t event, Json& /*parsed*/) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= kMaxArgsDepth) {
      too_deep = true;
      return false;
    }
    return true;
  };
  const auto not_an_object = [name] {
    return make_error("Command " + std::string(name) + " needs its arguments as one JSON object");
  };
  // The parser takes a NUL byte for the end of the text; JSON never holds one unescaped.
  if (text.find('\0') != std::string_view::npos) return not_an_object();
  auto args = Json::parse(text.begin(), text.end(), limit_depth, false);
  if (too_deep) {
    return make_error("Command " + std::string(name) + " has arguments nested deeper than " +
                      std::to_string(kMaxArgsDepth) + " levels");
  }
  if (args.is_discarded() || !args.is_object()) return not_an_object();
  return args;
}

}  // namespace fw::detail
