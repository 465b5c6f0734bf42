/*
 * Runs the running copy's side of the hand-over. open clears a stale socket at the path, binds and
 * listens. The constructor notes the socket's identity, makes a stop pipe and starts a thread in
 * run, which polls the listening socket and the pipe and passes each accepted connection to serve.
 * serve reads a length-prefixed body, decodes it, acknowledges it and calls the receiver. The
 * destructor signals the pipe, joins the thread and removes the socket only if it is still the one
 * bound here.
 */
#include "core/single_instance/listener.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/single_instance/deadline_io.hpp"
#include "core/single_instance/peer.hpp"

namespace fw::detail {
namespace {

// One deadline covers a whole connection, so a peer that stalls anywhere in the exchange is
// dropped after two seconds.
constexpr auto kPeerTimeout = std::chrono::seconds(2);
constexpr int kBacklog = 16;

Error sys_error(const std::string& what) { return make_error(what + ": " + std::strerror(errno)); }

}  // namespace

Result<std::unique_ptr<HandoverListener>> HandoverListener::open(const std::filesystem::path& socket,
                                                                 Receiver receiver) {
  // Only a socket is ever removed; anything else at that path is left for bind to refuse.
  struct stat st {};
  if (::lstat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(socket.c_str());

  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return sys_error("socket");
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // At most sizeof(sun_path) - 1 bytes are copied into the zeroed struct, so a terminator always
  // remains.
  std::strncpy(addr.sun_path, socket.c_str(), sizeof(addr.sun_path) - 1);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    return sys_error("bind " + socket.string());
  }
  ::chmod(socket.c_str(), 0600);
  if (::listen(fd.get(), kBacklog) != 0) {
    ::unlink(socket.c_str());
    return sys_error("listen " + socket.string());
  }
  std::unique_ptr<HandoverListener> listener(new HandoverListener(socket, std::move(fd), std::move(receiver)));
  return listener;
}

HandoverListener::HandoverListener(std::filesystem::path socket, UniqueFd listen_fd, Receiver receiver)
    : m_socket(std::move(socket)), m_listen(std::move(listen_fd)), m_receiver(std::move(receiver)) {
  struct stat st {};
  if (::lstat(m_socket.c_str(), &st) == 0) {
    m_device = st.st_dev;
    m_inode = st.st_ino;
  }
  std::array<int, 2> pipe_fds{-1, -1};
  if (::pipe2(pipe_fds.data(), O_CLOEXEC | O_NONBLOCK) == 0) {
    m_stop_read.reset(pipe_fds[0]);
    m_stop_write.reset(pipe_fds[1]);
  }
  m_thread = std::thread([this] { run(); });
}

HandoverListener::~HandoverListener() {
  if (m_stop_write.valid()) {
    const char wake = 1;
    (void)!::write(m_stop_write.get(), &wake, 1);
  }
  // Joining first means no thread still touches the members or the socket when the identity check
  // runs.
  if (m_thread.joinable()) m_thread.join();
  // A later copy may have taken the path over; its socket is not ours to remove.
  struct stat st {};
  if (::lstat(m_socket.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode) {
    ::unlink(m_socket.c_str());
  }
}

void HandoverListener::run() {
  for (;;) {
    std::array<pollfd, 2> fds = {{{m_listen.get(), POLLIN, 0}, {m_stop_read.get(), POLLIN, 0}}};
    // Waits with no timeout, so only a connection, the stop pipe or an error ends the wait.
    const int n = ::poll(fds.data(), fds.size(), -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const UniqueFd connection(::accept4(m_listen.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (connection.valid()) serve(connection.get());
  }
}

void HandoverListener::serve(int connection) {
  if (!peer_is_same_user(connection)) return;
  const auto deadline = Clock::now() + kPeerTimeout;
  const int stop = m_stop_read.get();
  std::array<char, 4> prefix{};
  if (!read_exact(connection, prefix, deadline, stop)) return;
  std::uint32_t size = 0;
  // The prefix is read big-endian, so 00 00 10 00 gives 4096.
  for (const char c : prefix) size = (size << 8) | static_cast<std::uint8_t>(c);
  if (size == 0 || size > kMaxHandoverBytes) return;
  std::string body(size, '\0');
  if (!read_exact(connection, body, deadline, stop)) return;
  auto handover = decode_handover(body);
  if (!handover) return;
  const char ack = static_cast<char>(kHandoverAck);
  // If the acknowledgement fails, the receiver is not called, so nothing is acted on that the
  // sender did not see confirmed.
  if (!write_all(connection, {&ack, 1}, deadline, stop)) return;
  m_receiver(std::move(*handover));
}

}  // namespace fw::detail
