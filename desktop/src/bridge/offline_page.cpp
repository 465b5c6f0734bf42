#include "bridge/offline_page.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "fw/assets.hpp"
#include "fw/context.hpp"
#include "fw/escape.hpp"
#include "fw/url.hpp"

namespace quorvane {
namespace {

constexpr std::string_view kReasonMark = "<!--reason-->";
constexpr std::string_view kAddressMark = "<!--address-->";
constexpr std::string_view kMarkSource = "src=\"qva.png\"";

constexpr std::array<fw::CharEscape, 5> kHtmlEscapes{
    {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}}};

std::string base64(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) |
                                (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

void replace_first(std::string& text, std::string_view what, std::string_view with) {
  if (const auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
}

// The built-in page with `reason` filled in and the product mark inlined.
std::optional<std::string> page_with_reason(const fw::AppRef& app, const std::string& reason,
                                            std::string_view address) {
  const auto& assets = fw::app_context(app).embedded_assets;
  const auto page = assets.get("/offline.html");
  if (!page) return std::nullopt;
  std::string html(page->begin(), page->end());
  replace_first(html, kReasonMark, fw::escaped(reason, kHtmlEscapes));
  replace_first(html, kAddressMark, fw::escaped(address, kHtmlEscapes));
  if (const auto mark = assets.get("/qva.png")) {
    replace_first(html, kMarkSource, "src=\"data:image/png;base64," + base64(*mark) + "\"");
  }
  return html;
}

}  // namespace

std::string tls_failure_reason(const fw::LoadFailed& failed) {
  if (failed.error != fw::LoadError::Tls) return {};
  if (failed.certificate_problems == 0) return "Sambungan selamat ke perkhidmatan gagal.";
  static constexpr std::array<std::pair<unsigned, std::string_view>, 7> kProblems{{
      {fw::kUnknownIssuer, "penerbitnya tidak dikenali"},
      {fw::kWrongHost, "ia bukan untuk alamat ini"},
      {fw::kNotYetValid, "ia belum sah"},
      {fw::kExpired, "ia telah tamat tempoh"},
      {fw::kRevoked, "ia telah dibatalkan"},
      {fw::kInsecureAlgorithm, "ia memakai algoritma yang tidak selamat"},
      {fw::kOtherCertificateProblem, "ia tidak sah"},
  }};
  std::string reason = "Sijil keselamatan perkhidmatan ditolak: ";
  bool first = true;
  for (const auto& [problem, words] : kProblems) {
    if ((failed.certificate_problems & problem) == 0) continue;
    if (!first) reason += ", ";
    reason += words;
    first = false;
  }
  return reason + ".";
}

std::optional<std::string> offline_page(const fw::AppRef& app, const fw::LoadFailed& failed,
                                        std::string_view address) {
  return page_with_reason(app, tls_failure_reason(failed),
                          address.empty() ? std::string_view(failed.url) : address);
}

std::optional<std::string> server_error_page(const fw::AppRef& app,
                                             const fw::LoadCommitted& committed) {
  return page_with_reason(
      app, "Perkhidmatan menjawab dengan ralat pelayan " + std::to_string(committed.status) + ".",
      committed.url);
}

bool is_server_error(const fw::LoadCommitted& committed, std::string_view service_host) {
  if (committed.status < 500 || committed.status > 599) return false;
  const auto url = fw::parse_url(committed.url);
  const auto host = url ? fw::url_host(*url) : std::nullopt;
  return host && *host == service_host;
}

}  // namespace quorvane
