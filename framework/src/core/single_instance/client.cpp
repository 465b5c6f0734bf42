/*
 * Hands this process's start-up data to an already running copy. It connects a non-blocking Unix
 * socket, checks that the peer runs as our user, sends the framed message and waits for one
 * acknowledgement byte, all before one deadline.
 */
#include "core/single_instance/client.hpp"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "core/single_instance/peer.hpp"
#include "core/single_instance/unique_fd.hpp"

namespace fw::detail {
namespace {

enum class Connect { Connected, NoListener, Busy };

Connect connect_to(int fd, const std::filesystem::path& socket, Clock::time_point deadline) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // At most sizeof(sun_path) - 1 bytes are copied into the zeroed address, so a terminating byte
  // always remains.
  std::strncpy(addr.sun_path, socket.c_str(), sizeof(addr.sun_path) - 1);
  for (;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0) return Connect::Connected;
    if (errno == EINTR) continue;
    // A full backlog: the running copy may drain it soon.
    if (errno == EAGAIN && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // Any other error, such as a refused connection or a missing socket file, counts as no
    // listener.
    return errno == EAGAIN ? Connect::Busy : Connect::NoListener;
  }
}

}  // namespace

HandoverResult hand_over(const std::filesystem::path& socket, const Handover& handover, Clock::time_point deadline) {
  // Failing to create the socket is reported as NoListener, so the caller goes on as if no copy
  // were running.
  const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return HandoverResult::NoListener;
  switch (connect_to(fd.get(), socket, deadline)) {
    case Connect::NoListener: return HandoverResult::NoListener;
    case Connect::Busy: return HandoverResult::Unanswered;
    case Connect::Connected: break;
  }
  // Our argv goes to nobody but our own user.
  if (!peer_is_same_user(fd.get())) return HandoverResult::Unanswered;
  const auto message = encode_handover(handover);
  char ack = 0;
  if (!write_all(fd.get(), message, deadline) || !read_exact(fd.get(), {&ack, 1}, deadline)) {
    return HandoverResult::Unanswered;
  }
  // Any byte other than kHandoverAck counts as unanswered.
  return static_cast<std::uint8_t>(ack) == kHandoverAck ? HandoverResult::Delivered : HandoverResult::Unanswered;
}

}  // namespace fw::detail
