#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "core/single_instance/handover.hpp"
#include "core/single_instance/socket.hpp"
#include "allocation_probe.hpp"
#include "core/unique_fd.hpp"
#include "si_fixture.hpp"

namespace fw {
namespace {

using detail::UniqueFd;

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::runtime_dir();
    m_identifier = testing::unique_identifier();
    auto location = detail::socket_location(m_identifier);
    ASSERT_TRUE(location) << location.error().message;
    m_socket = location->socket;
    m_cwd = testing::runtime_dir() / ("cwd with space " + m_identifier);
    std::filesystem::create_directories(m_cwd);
  }

  // Starts a second copy with these arguments; expects it to hand over and end with 0.
  void expect_hand_over(const std::vector<std::string>& args) {
    std::vector<std::string> argv{FW_SINGLE_INSTANCE_PEER};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(testing::run_peer(argv, m_cwd, m_identifier).exit_code, 0);
    const auto call = m_calls.wait_first();
    ASSERT_TRUE(call) << "the running copy never got the hand-over";
    EXPECT_EQ(call->args, argv);
    EXPECT_EQ(std::filesystem::path(call->cwd), std::filesystem::canonical(m_cwd));
  }

  // A connected client socket to the running copy, or an invalid one.
  [[nodiscard]] UniqueFd connect_raw() const {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, m_socket.c_str(), sizeof(addr.sun_path) - 1);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) fd.reset();
    return fd;
  }

  // A socket bound at the path that nobody serves; kept open while `listening`.
  UniqueFd occupy_socket(bool listening) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, m_socket.c_str(), sizeof(addr.sun_path) - 1);
    EXPECT_EQ(::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)), 0);
    if (listening) {
      EXPECT_EQ(::listen(fd.get(), 4), 0);
    } else {
      fd.reset();  // the file stays behind, as after a crash
    }
    return fd;
  }

  std::string m_identifier;
  std::filesystem::path m_socket;
  std::filesystem::path m_cwd;
  testing::Calls m_calls;
};

TEST_F(SingleInstance, SecondProcessHandsOverArgsAndCwdAndEnds) {
  auto first = testing::build_copy(m_identifier, m_calls.callback());
  ASSERT_TRUE(first) << first.error().message;
  expect_hand_over({"--hidden", "with space", "quote\"d 'single'", "100% $HOME `x` \\", "", "ünï"});
  EXPECT_EQ(m_calls.count(), 1U);
}

TEST_F(SingleInstance, StaleSocketFromACrashedCopyIsReplaced) {
  occupy_socket(false);
  ASSERT_TRUE(std::filesystem::exists(m_socket));
  auto first = testing::build_copy(m_identifier, m_calls.callback());
  ASSERT_TRUE(first) << first.error().message;
  expect_hand_over({"after-crash"});
}

TEST_F(SingleInstance, CopyThatNeverAnswersIsTakenOver) {
  const auto silent = occupy_socket(true);  // accepts connections into its backlog, never reads
  auto first = testing::build_copy(m_identifier, m_calls.callback());
  ASSERT_TRUE(first) << first.error().message;  // after the bounded wait, a normal start
  expect_hand_over({"after-silence"});
}

TEST_F(SingleInstance, StoppingRemovesTheSocketEvenWithAnIdleClient) {
  auto first = testing::build_copy(m_identifier, m_calls.callback());
  ASSERT_TRUE(first);
  ASSERT_TRUE(std::filesystem::exists(m_socket));
  const auto idle = connect_raw();  // sends nothing; must not hold up the shutdown
  ASSERT_TRUE(idle.valid());
  // Stop while the listener is waiting on this client, not before it has taken it.
  ASSERT_TRUE(testing::poll_until([&] { return testing::holds_accepted_connection(m_socket); }));
  { auto gone = std::move(*first); }
  EXPECT_FALSE(std::filesystem::exists(m_socket));
  EXPECT_EQ(m_calls.count(), 0U);
}

TEST_F(SingleInstance, MalformedMessagesGetNoAcknowledgement) {
  auto first = testing::build_copy(m_identifier, m_calls.callback());
  ASSERT_TRUE(first);
  const std::string bad_messages[] = {
      std::string("\xff\xff\xff\xff", 4),         // longer than allowed
      std::string("\0\0\0\0", 4),                 // empty
      std::string("\0\0\0\x05[1,2]", 9),          // not an object
      std::string("\0\0\0\x0b{\"args\":[]}", 15),  // no cwd
      std::string("\0\0\0\x04{\"ar", 8),          // not JSON
      std::string("\0\0\0\x10{\"a", 7),           // cut short, then closed
  };
  for (const auto& message : bad_messages) {
    const auto fd = connect_raw();
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(::send(fd.get(), message.data(), message.size(), MSG_NOSIGNAL), static_cast<ssize_t>(message.size()));
    ::shutdown(fd.get(), SHUT_WR);
    char ack = 0;
    EXPECT_EQ(::recv(fd.get(), &ack, 1, 0), 0) << "acknowledged a bad message";
  }
  expect_hand_over({"still-serving"});
  EXPECT_EQ(m_calls.count(), 1U);
}

TEST_F(SingleInstance, PeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  auto first = testing::build_copy(m_identifier, m_calls.callback());
  ASSERT_TRUE(first);
  // Let the other user past the file permissions, so only the peer check stands in the way.
  ::chmod(testing::runtime_dir().c_str(), 0711);
  ::chmod(m_socket.c_str(), 0666);
  const auto message = detail::encode_handover({{"intruder"}, "/", "", ""});
  const std::string path = m_socket.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls past fork.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) ::_exit(11);
    if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) ::_exit(12);
    pollfd p{fd, POLLIN, 0};
    char ack = 0;
    const bool acked = ::poll(&p, 1, 5000) == 1 && ::recv(fd, &ack, 1, 0) == 1;
    ::_exit(acked ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::chmod(testing::runtime_dir().c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  // Refused either way: no acknowledgement (1), or the listener hung up before the send (12).
  EXPECT_TRUE(WEXITSTATUS(status) == 1 || WEXITSTATUS(status) == 12)
      << WEXITSTATUS(status) << " (10: setuid failed; 11: could not connect; 0: acknowledged)";
  expect_hand_over({"owner"});
  EXPECT_EQ(m_calls.count(), 1U);
}

// The length a peer announces is checked before anything is allocated for the body: one over
// the cap closes the connection without waiting for the body. One at the cap is still read.
TEST_F(SingleInstance, LengthOverTheCapIsRefusedBeforeTheBodyIsRead) {
  auto first = testing::build_copy(m_identifier, m_calls.callback());
  ASSERT_TRUE(first);
  const auto prefix = [](std::uint32_t size) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((size >> shift) & 0xffU));
    return out;
  };
  {
    const testing::LargestAllocation largest;
    const auto fd = connect_raw();
    ASSERT_TRUE(fd.valid());
    const auto over = prefix(detail::kMaxHandoverBytes + 1);
    ASSERT_EQ(::send(fd.get(), over.data(), over.size(), MSG_NOSIGNAL), 4);
    char byte = 0;
    EXPECT_EQ(::recv(fd.get(), &byte, 1, 0), 0) << "the connection stays open";
    EXPECT_LE(largest.bytes(), detail::kMaxHandoverBytes) << "allocated for the announced body";
  }
  std::string body = R"({"args":["at-the-cap"],"cwd":"/"})";
  body.resize(detail::kMaxHandoverBytes, ' ');
  const auto fd = connect_raw();
  ASSERT_TRUE(fd.valid());
  const auto message = prefix(detail::kMaxHandoverBytes) + body;
  ASSERT_EQ(::send(fd.get(), message.data(), message.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(message.size()));
  char ack = 0;
  ASSERT_EQ(::recv(fd.get(), &ack, 1, 0), 1);
  EXPECT_EQ(static_cast<std::uint8_t>(ack), detail::kHandoverAck);
  const auto call = m_calls.wait_first();
  ASSERT_TRUE(call);
  EXPECT_EQ(call->args, std::vector<std::string>{"at-the-cap"});
}

// A copy that stops removes its own socket only: another copy may have put its own there since.
TEST_F(SingleInstance, StoppingLeavesTheSocketAnotherCopyPutInItsPlace) {
  auto first = testing::build_copy(m_identifier, m_calls.callback());
  ASSERT_TRUE(first);
  ASSERT_EQ(::unlink(m_socket.c_str()), 0);
  const auto other = occupy_socket(true);
  struct stat before {};
  ASSERT_EQ(::lstat(m_socket.c_str(), &before), 0);
  { auto gone = std::move(*first); }
  struct stat after {};
  ASSERT_EQ(::lstat(m_socket.c_str(), &after), 0) << "the other copy's socket was removed";
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(connect_raw().valid());
}

}  // namespace
}  // namespace fw
