#pragma once
// What a second copy hands to the running one: its argv, working folder and the launcher's
// start-up notification ids, as one JSON object behind a 4-byte big-endian length. The ids are
// optional keys, so copies of older and newer versions understand each other. The running copy
// answers with one byte.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/single_instance/socket.hpp"
#include "fw/result.hpp"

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

// ---- the later copy's side ----

enum class HandoverResult {
  Delivered,   // a running copy took it: this copy should end
  NoListener,  // nothing there, or a socket left by a copy that died
  Unanswered,  // something is there but gave no acknowledgement in time
};

HandoverResult hand_over(const std::filesystem::path& socket, const Handover& handover, Clock::time_point deadline);

// ---- the running copy's side ----

// A thread that accepts one hand-over per connection from our own user, acknowledges it and
// passes it on. Destroying it stops the thread and removes the socket.
class HandoverListener {
 public:
  using Receiver = std::function<void(Handover)>;

  // Replaces whatever socket is at `socket` (the caller found no live copy there) and listens.
  static Result<std::unique_ptr<HandoverListener>> open(const std::filesystem::path& socket, Receiver receiver);

  ~HandoverListener();
  HandoverListener(const HandoverListener&) = delete;
  HandoverListener& operator=(const HandoverListener&) = delete;
  HandoverListener(HandoverListener&&) = delete;
  HandoverListener& operator=(HandoverListener&&) = delete;

 private:
  HandoverListener(std::filesystem::path socket, UniqueFd listen_fd, Receiver receiver);
  void run();
  void serve(int connection);

  std::filesystem::path m_socket;
  dev_t m_device = 0;
  ino_t m_inode = 0;
  UniqueFd m_listen;
  UniqueFd m_stop_read;
  UniqueFd m_stop_write;
  Receiver m_receiver;
  std::thread m_thread;  // last: started when everything above is ready
};

}  // namespace fw::detail
