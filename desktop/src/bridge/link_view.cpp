#include "bridge/link_view.hpp"

#include <unicode/uchar.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "app/layout.hpp"
#include "app/link_rest.hpp"
#include "bridge/site_policy.hpp"
#include "fw/plugins.hpp"
#include "fw/utf8.hpp"

namespace quorvane {

namespace {

// The Unicode white space character that starts at text[pos], if there is one.
std::size_t space_length(std::string_view text, std::size_t pos) {
  const auto next = fw::utf8::decode(text, pos);
  return next.well_formed && u_isUWhiteSpace(static_cast<UChar32>(next.code_point)) != 0
             ? next.length
             : 0;
}

// Length of the run of Unicode white space at the start of `text`.
std::size_t leading_space(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto length = space_length(text, i);
    if (length == 0) break;
    i += length;
  }
  return i;
}

// Length of `text` without its trailing Unicode white space.
std::size_t without_trailing_space(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (space_length(text, start) != end - start) break;
    end = start;
  }
  return end;
}

std::string_view trim(std::string_view text) {
  text.remove_prefix(leading_space(text));
  return text.substr(0, without_trailing_space(text));
}

}  // namespace

std::uint32_t title_count(std::string_view title) {
  title.remove_prefix(leading_space(title));
  if (!title.starts_with('(')) return 0;
  title.remove_prefix(1);
  std::string_view inner = title.substr(0, title.find(')'));
  inner = trim(inner);
  while (inner.ends_with('+')) inner.remove_suffix(1);
  if (inner.starts_with('+')) inner.remove_prefix(1);
  if (inner.empty() || inner.front() == '+' || inner.front() == '-') return 0;
  std::uint32_t n = 0;
  const auto* end = inner.data() + inner.size();
  const auto [ptr, ec] = std::from_chars(inner.data(), end, n);
  if (ec != std::errc{} || ptr != end) return 0;
  return n;
}

void link_view_title_changed(const fw::AppRef& app, const std::string& id_text,
                             const fw::View& view, const std::string& title) {
  const auto id = nlohmann::json(id_text).dump();
  const auto count = title_count(title);
  link_view_title_count(app, view.label(), count > 0);
  eval_in_rail(app, "window.setBadge && window.setBadge(" + id + ", " + std::to_string(count) + ")");
}

fw::NewWindowResponse link_view_new_window(const fw::AppRef& app, const fw::Url& url,
                                           const fw::WindowFeatures& /*features*/) {
  hand_to_system(app, url);
  return fw::NewWindowResponse::Deny;
}

}  // namespace quorvane
