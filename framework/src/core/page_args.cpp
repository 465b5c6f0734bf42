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

namespace {

// The library's own value builder behind a depth limit. A container deeper than the limit ends
// the parse at once; anything that walks the value later (copies, dumps, comparisons) recurses
// once per level, so no deeper value may be built.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  explicit DepthLimitedBuilder(Json& result) : json_sax_dom_parser(result, false) {}

  bool start_object(std::size_t size) { return enter() && json_sax_dom_parser::start_object(size); }
  bool start_array(std::size_t size) { return enter() && json_sax_dom_parser::start_array(size); }
  bool end_object() {
    --m_depth;
    return json_sax_dom_parser::end_object();
  }
  bool end_array() {
    --m_depth;
    return json_sax_dom_parser::end_array();
  }
  [[nodiscard]] bool too_deep() const { return m_too_deep; }

 private:
  bool enter() {
    m_too_deep = ++m_depth > kMaxArgsDepth;
    return !m_too_deep;
  }
  int m_depth = 0;
  bool m_too_deep = false;
};

}  // namespace

Result<Json> parse_page_args(std::string_view name, std::string_view text) {
  const auto not_an_object = [name] {
    return make_error("Command " + std::string(name) + " needs its arguments as one JSON object");
  };
  // The parser takes a NUL byte for the end of the text; JSON never holds one unescaped.
  if (text.find('\0') != std::string_view::npos) return not_an_object();
  Json args;
  DepthLimitedBuilder builder(args);
  const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
  if (builder.too_deep()) {
    return make_error("Command " + std::string(name) + " has arguments nested deeper than " +
                      std::to_string(kMaxArgsDepth) + " levels");
  }
  if (!parsed || builder.is_errored() || !args.is_object()) return not_an_object();
  return args;
}

}  // namespace fw::detail
