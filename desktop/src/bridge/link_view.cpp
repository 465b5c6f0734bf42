#include "bridge/link_view.hpp"

#include <unicode/uchar.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "app/layout.hpp"
#include "bridge/site_policy.hpp"

namespace quorvane {

namespace {

// Decodes the UTF-8 sequence of `bytes`; -1 when it is not one whole valid sequence.
UChar32 decode(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (length != bytes.size() || (lead >= 0x80 && lead < 0xC2) || lead > 0xF4) return -1;
  UChar32 c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return -1;
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

std::size_t sequence_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

bool is_space(std::string_view bytes) {
  const UChar32 c = decode(bytes);
  return c >= 0 && u_isUWhiteSpace(c) != 0;
}

// Length of the run of Unicode white space at the start of `text`.
std::size_t leading_space(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto length = sequence_length(static_cast<unsigned char>(text[i]));
    if (i + length > text.size() || !is_space(text.substr(i, length))) break;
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
    if (!is_space(text.substr(start, end - start))) break;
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
                             const fw::View& /*view*/, const std::string& title) {
  const auto id = nlohmann::json(id_text).dump();
  eval_in_rail(app, "window.setBadge && window.setBadge(" + id + ", " +
                        std::to_string(title_count(title)) + ")");
}

fw::NewWindowResponse link_view_new_window(const fw::AppRef& app, const fw::Url& url,
                                           const fw::WindowFeatures& /*features*/) {
  hand_to_system(app, url);
  return fw::NewWindowResponse::Deny;
}

}  // namespace quorvane
