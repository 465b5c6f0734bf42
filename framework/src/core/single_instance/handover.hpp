#pragma once
// What a second copy hands to the running one: its argv, working folder and the launcher's
// start-up notification ids, as one JSON object behind a 4-byte big-endian length. The ids are
// optional keys, so copies of older and newer versions understand each other. The running copy
// answers with one byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::detail {

struct Handover {
  std::vector<std::string> args;
  std::string cwd;
  std::string startup_id;        // $DESKTOP_STARTUP_ID (X11 startup notification); may be empty
  std::string activation_token;  // $XDG_ACTIVATION_TOKEN (Wayland activation); may be empty
  bool operator==(const Handover&) const = default;
};

inline constexpr std::uint32_t kMaxHandoverBytes = 1U << 20;
inline constexpr std::uint8_t kHandoverAck = 0x06;

// Length prefix and JSON. Bytes that are not UTF-8 become U+FFFD: JSON carries text only.
std::string encode_handover(const Handover& handover);
// The JSON body (without the prefix); nothing when it is not a handover object.
std::optional<Handover> decode_handover(std::string_view body);

// This process's own argv, working folder and start-up notification ids.
Handover own_handover();

}  // namespace fw::detail
