#include "bridge/site_script.hpp"

#include <cstddef>

#include "bridge/site_script_text.hpp"

namespace quorvane {
namespace {

constexpr std::string_view kHostMark = "@SERVICE_HOST@";
constexpr std::string_view kScript = generated::kSiteScriptText;
constexpr auto kMarkAt = kScript.find(kHostMark);
static_assert(kMarkAt != std::string_view::npos, "the site script has no host mark");
static_assert(kScript.find(kHostMark, kMarkAt + 1) == std::string_view::npos,
              "the site script names the host more than once");

constexpr std::string_view kLineSeparator = "\xe2\x80\xa8";
constexpr std::string_view kParagraphSeparator = "\xe2\x80\xa9";

// The host goes between single quotes: nothing in it may end the literal or the line.
void append_js_string_body(std::string& out, std::string_view text) {
  constexpr std::string_view kHex = "0123456789abcdef";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto rest = text.substr(i);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += text[i];
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else if (rest.starts_with(kLineSeparator) || rest.starts_with(kParagraphSeparator)) {
      out += rest.starts_with(kLineSeparator) ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += text[i];
    }
  }
}

}  // namespace

std::string site_init_script(std::string_view service_host) {
  std::string out;
  out.reserve(kScript.size() + service_host.size() + 16);
  out += kScript.substr(0, kMarkAt);
  append_js_string_body(out, service_host);
  out += kScript.substr(kMarkAt + kHostMark.size());
  return out;
}

}  // namespace quorvane
