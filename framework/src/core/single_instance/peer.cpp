/*
 * Looks up the user of the process at the other end of a Unix socket and compares it with our
 * effective user.
 */
#include "core/single_instance/peer.hpp"

#include <sys/socket.h>
#include <unistd.h>

namespace fw::detail {

std::optional<uid_t> peer_uid(int fd) {
  ucred cred{};
  socklen_t size = sizeof(cred);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof(cred)) return std::nullopt;
  return cred.uid;
}

bool peer_is_same_user(int fd) {
  const auto uid = peer_uid(fd);
  return uid && *uid == ::geteuid();
}

}  // namespace fw::detail
