/*
 * Implements both ends of the hand-over. encode_handover and decode_handover turn a Handover into
 * a length-prefixed JSON message and back, own_handover gathers this process's values, and
 * hand_over sends them to a running copy. HandoverListener::open binds and listens, and the
 * constructor starts a thread in run, which accepts one connection at a time for serve. The
 * destructor wakes that thread through a pipe, joins it and removes the socket it bound.
 */
#include "core/single_instance/handover.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "fw/process.hpp"

namespace fw::detail {
namespace {

// Bounds each whole exchange in serve, from the prefix to the acknowledgement, so one silent peer
// holds the listener thread for at most two seconds.
constexpr auto kPeerTimeout = std::chrono::seconds(2);
constexpr int kBacklog = 16;

Error sys_error(const std::string& what) { return make_error(what + ": " + std::strerror(errno)); }

// Absent means empty; a value that is not text makes the message malformed.
bool read_optional_text(const nlohmann::json& json, const char* key, std::string& out) {
  const auto value = json.find(key);
  if (value == json.end()) return true;
  if (!value->is_string()) return false;
  out = value->get<std::string>();
  return true;
}

enum class Connect { Connected, NoListener, Busy };

Connect connect_to(int fd, const std::filesystem::path& socket, Clock::time_point deadline) {
  const auto addr = socket_address(socket);
  for (;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0) return Connect::Connected;
    if (errno == EINTR) continue;
    // A full backlog: the running copy may drain it soon.
    if (errno == EAGAIN && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // Once the deadline has passed, a full queue counts as Busy; any other error means nobody
    // listens.
    return errno == EAGAIN ? Connect::Busy : Connect::NoListener;
  }
}

}  // namespace

std::string encode_handover(const Handover& handover) {
  nlohmann::json body = {{"args", handover.args}, {"cwd", handover.cwd}};
  if (!handover.startup_id.empty()) body["startup_id"] = handover.startup_id;
  if (!handover.activation_token.empty()) body["activation_token"] = handover.activation_token;
  // The JSON is written compactly, and the replace handler substitutes bytes that are not valid
  // UTF-8 instead of throwing, so unusual argv bytes never abort the hand-over.
  const auto text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const auto size = static_cast<std::uint32_t>(text.size());
  std::string out;
  // Example: a 300-byte body gives the prefix bytes 00 00 01 2C, most significant first.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((size >> shift) & 0xffU));
  return out + text;
}

std::optional<Handover> decode_handover(std::string_view body) {
  // With exceptions off, bad JSON parses to a discarded value, which then fails the is_object
  // check.
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto args = json.find("args");
  const auto cwd = json.find("cwd");
  if (args == json.end() || !args->is_array() || cwd == json.end() || !cwd->is_string()) return std::nullopt;
  Handover out;
  // One non-string argument rejects the whole message rather than just dropping that argument.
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
  out.args = process_arguments();
  // A folder path longer than this buffer, or a working folder that was removed, makes getcwd fail
  // and leaves cwd empty.
  std::string cwd(4096, '\0');
  if (::getcwd(cwd.data(), cwd.size()) != nullptr) out.cwd = cwd.c_str();
  // Unset variables leave the ids empty, and encode_handover then leaves their keys out.
  if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) out.startup_id = id;
  if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) out.activation_token = token;
  return out;
}

HandoverResult hand_over(const std::filesystem::path& socket, const Handover& handover, Clock::time_point deadline) {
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
  return static_cast<std::uint8_t>(ack) == kHandoverAck ? HandoverResult::Delivered : HandoverResult::Unanswered;
}

Result<std::unique_ptr<HandoverListener>> HandoverListener::open(const std::filesystem::path& socket,
                                                                 Receiver receiver) {
  // Only a socket is ever removed; anything else at that path is left for bind to refuse.
  struct stat st {};
  if (::lstat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(socket.c_str());

  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return sys_error("socket");
  const auto addr = socket_address(socket);
  // bind refuses a path still held by a non-socket file, which the lstat check left in place.
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    return sys_error("bind " + socket.string());
  }
  ::chmod(socket.c_str(), 0600);
  // When listen fails, the socket file just created is removed so that no dead socket remains.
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
  // Records the identity of the socket just bound, so the destructor removes only that file. If
  // lstat fails, both values stay 0.
  if (::lstat(m_socket.c_str(), &st) == 0) {
    m_device = st.st_dev;
    m_inode = st.st_ino;
  }
  // The pipe lets the destructor wake run from its unbounded poll and cut short any read or write
  // in serve.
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
  // The thread is joined before the identity check and before the members are destroyed, so it no
  // longer uses m_receiver or the descriptors.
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
    const int n = ::poll(fds.data(), fds.size(), -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    // Connections are served one at a time on this thread, and each descriptor closes at the end
    // of its iteration.
    const UniqueFd connection(::accept4(m_listen.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (connection.valid()) serve(connection.get());
  }
}

void HandoverListener::serve(int connection) {
  // The peer is checked before any byte is read, so another user's process cannot make us allocate
  // or parse anything.
  if (!peer_is_same_user(connection)) return;
  const auto deadline = Clock::now() + kPeerTimeout;
  const int stop = m_stop_read.get();
  std::array<char, 4> prefix{};
  if (!read_exact(connection, prefix, deadline, stop)) return;
  std::uint32_t size = 0;
  for (const char c : prefix) size = (size << 8) | static_cast<std::uint8_t>(c);
  // A size of zero or above kMaxHandoverBytes (1 MiB) is dropped before the buffer is allocated.
  if (size == 0 || size > kMaxHandoverBytes) return;
  std::string body(size, '\0');
  if (!read_exact(connection, body, deadline, stop)) return;
  auto handover = decode_handover(body);
  if (!handover) return;
  const char ack = static_cast<char>(kHandoverAck);
  // The acknowledgement goes out before the receiver runs. The hand-over is passed on, on this
  // listener thread, only if the acknowledgement was sent.
  if (!write_all(connection, {&ack, 1}, deadline, stop)) return;
  m_receiver(std::move(*handover));
}

}  // namespace fw::detail
