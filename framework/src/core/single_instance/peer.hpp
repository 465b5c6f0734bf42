#pragma once
#include <sys/types.h>

#include <optional>

namespace fw::detail {

// The effective uid of the process at the other end of a connected Unix-domain socket.
std::optional<uid_t> peer_uid(int fd);
// Only a process of our own user may hand us arguments, or receive ours.
bool peer_is_same_user(int fd);

}  // namespace fw::detail
