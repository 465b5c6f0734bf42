/*
 * Checks the message a second copy sends to the running one. Encoding then decoding gives back the
 * same args, cwd and both startup ids. Bytes that are not UTF-8 come back as replacement
 * characters. Bodies without ids still decode, and malformed bodies are refused. own_handover
 * reads this process's arguments, folder and launcher variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/single_instance/handover.hpp"

namespace fw::detail {
namespace {

// Strips the 4-byte length prefix after checking that it counts exactly the bytes that follow.
std::string body_of(const std::string& message) {
  EXPECT_GE(message.size(), 4U);
  std::uint32_t size = 0;
  // The prefix is big-endian, so bytes 00 00 01 02 give 258.
  for (int i = 0; i < 4; ++i) size = (size << 8) | static_cast<std::uint8_t>(message[static_cast<std::size_t>(i)]);
  EXPECT_EQ(size, message.size() - 4);
  return message.substr(4);
}

TEST(Handover, RoundTripsArgsAndCwd) {
  // The cases cover empty arguments, quotes, a newline, non-ASCII text, an empty argument list,
  // and each startup id set alone or together.
  const Handover cases[] = {
      {{"/usr/bin/app"}, "/home/me", "", ""},
      {{"/opt/My App/app", "--hidden", "", "a \"b\" 'c'", "line\nbreak", "ünï €", "100%"}, "/tmp/dir with space", "", ""},
      {{}, "", "", ""},
      {{"/usr/bin/app"}, "/", "host-1234-0_TIME5678", ""},
      {{"/usr/bin/app"}, "/", "", "wl-token-\"quoted\""},
      {{"/usr/bin/app"}, "/", "x11 id", "wayland token"},
  };
  for (const auto& h : cases) {
    const auto decoded = decode_handover(body_of(encode_handover(h)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, h);
  }
}

TEST(Handover, BytesThatAreNotUtf8AreReplacedNotLost) {
  // Each invalid byte (0xff, 0xfe) comes back as the three-byte UTF-8 replacement character, so
  // the text around it is kept.
  const auto decoded = decode_handover(body_of(encode_handover({{"a\xff" "b"}, "/x\xfe", "", ""})));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->args, std::vector<std::string>{"a\xef\xbf\xbd" "b"});
  EXPECT_EQ(decoded->cwd, "/x\xef\xbf\xbd");
}

TEST(Handover, MessagesWithoutStartupIdsStillDecode) {
  // What a copy of an earlier version sends.
  const auto decoded = decode_handover(R"({"args":["/usr/bin/app","--hidden"],"cwd":"/home/me"})");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, (Handover{{"/usr/bin/app", "--hidden"}, "/home/me", "", ""}));
  // And without ids this copy sends nothing an earlier version would not expect.
  EXPECT_EQ(body_of(encode_handover({{"a"}, "/", "", ""})), R"({"args":["a"],"cwd":"/"})");
}

TEST(Handover, RejectsBodiesThatAreNotHandovers) {
  // Each body lacks a field, gives one the wrong type, is unfinished JSON or is not UTF-8. An id
  // that is present must be a string.
  for (const char* body : {"", "null", "[]", "{}", "{\"args\":[]}", "{\"cwd\":\"/\"}", "{\"args\":\"a\",\"cwd\":\"/\"}",
                           "{\"args\":[1],\"cwd\":\"/\"}", "{\"args\":[],\"cwd\":7}", "{\"args\":[],\"cwd\":\"/\"",
                           "\xff", "{\"args\":[],\"cwd\":\"/\",\"startup_id\":5}",
                           "{\"args\":[],\"cwd\":\"/\",\"activation_token\":null}"}) {
    EXPECT_FALSE(decode_handover(body)) << body;
  }
}

TEST(Handover, OwnHandoverIsThisProcess) {
  ::setenv("DESKTOP_STARTUP_ID", "launcher-1_TIME42", 1);
  ::setenv("XDG_ACTIVATION_TOKEN", "token-42", 1);
  // The variables are unset right after this call so later tests see a clean environment. The
  // second call shows they are read anew each time.
  const auto own = own_handover();
  ::unsetenv("DESKTOP_STARTUP_ID");
  ::unsetenv("XDG_ACTIVATION_TOKEN");
  ASSERT_FALSE(own.args.empty());
  EXPECT_NE(own.args[0].find("fw_single_instance_tests"), std::string::npos);
  EXPECT_EQ(std::filesystem::path(own.cwd), std::filesystem::current_path());
  EXPECT_EQ(own.startup_id, "launcher-1_TIME42");
  EXPECT_EQ(own.activation_token, "token-42");
  const auto plain = own_handover();
  EXPECT_TRUE(plain.startup_id.empty() && plain.activation_token.empty());
}

}  // namespace
}  // namespace fw::detail
