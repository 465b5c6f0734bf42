#include "core/single_instance/handover.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "core/single_instance/unique_fd.hpp"

namespace fw::detail {
namespace {

// Absent means empty; a value that is not text makes the message malformed.
bool read_optional_text(const nlohmann::json& json, const char* key, std::string& out) {
  const auto value = json.find(key);
  if (value == json.end()) return true;
  if (!value->is_string()) return false;
  out = value->get<std::string>();
  return true;
}

}  // namespace

std::string encode_handover(const Handover& handover) {
  nlohmann::json body = {{"args", handover.args}, {"cwd", handover.cwd}};
  if (!handover.startup_id.empty()) body["startup_id"] = handover.startup_id;
  if (!handover.activation_token.empty()) body["activation_token"] = handover.activation_token;
  const auto text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const auto size = static_cast<std::uint32_t>(text.size());
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((size >> shift) & 0xffU));
  return out + text;
}

std::optional<Handover> decode_handover(std::string_view body) {
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto args = json.find("args");
  const auto cwd = json.find("cwd");
  if (args == json.end() || !args->is_array() || cwd == json.end() || !cwd->is_string()) return std::nullopt;
  Handover out;
  for (const auto& arg : *args) {
    if (!arg.is_string()) return std::nullopt;
    out.args.push_back(arg.get<std::string>());
  }
  out.cwd = cwd->get<std::string>();
  if (!read_optional_text(json, "startup_id", out.startup_id) ||
      !read_optional_text(json, "activation_token", out.activation_token)) {
    return std::nullopt;
  }
  return out;
}

Handover own_handover() {
  Handover out;
  std::string all;
  const UniqueFd fd(::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC));
  char buffer[4096];
  for (ssize_t n = 0; fd.valid() && (n = ::read(fd.get(), buffer, sizeof(buffer))) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    all.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t start = 0;
  while (start < all.size()) {
    auto end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    out.args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  std::string cwd(4096, '\0');
  if (::getcwd(cwd.data(), cwd.size()) != nullptr) out.cwd = cwd.c_str();
  if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) out.startup_id = id;
  if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) out.activation_token = token;
  return out;
}

}  // namespace fw::detail
