#pragma once
// Where the running copy listens: a per-user folder only we can enter, keyed by the identifier.
#include <filesystem>
#include <string>
#include <string_view>

#include "fw/result.hpp"

namespace fw::detail {

struct SocketLocation {
  std::filesystem::path socket;  // the Unix-domain socket
  std::filesystem::path lock;    // serialises start-ups that race each other
};

// A file name made of the identifier: [A-Za-z0-9._-] kept, anything else "_", long names
// shortened with a hash so the socket path fits sockaddr_un.
std::string identifier_file_stem(std::string_view identifier);

// $XDG_RUNTIME_DIR when it is a folder of ours, else /tmp/<stem>-<uid>, made 0700 and
// checked to be ours and not a symlink.
Result<SocketLocation> socket_location(std::string_view identifier);

}  // namespace fw::detail
