/*
 * Checks where the single-instance socket goes. identifier_file_stem turns an identifier into a
 * short file name of safe characters. socket_location uses XDG_RUNTIME_DIR unless it is unset,
 * relative, open to everyone or owned by another user. Otherwise it uses a /tmp folder named from
 * the identifier and user id, which must be a real folder with mode 0700. The fixture restores the
 * variable and removes both folders after each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/single_instance/socket.hpp"
#include "si_fixture.hpp"

namespace fw::detail {
namespace {

namespace fs = std::filesystem;

TEST(IdentifierStem, KeepsSafeCharactersOnly) {
  EXPECT_EQ(identifier_file_stem("com.brellwick.quorvane"), "com.brellwick.quorvane");
  EXPECT_EQ(identifier_file_stem("a/b c"), "a_b_c");
  // Both dots are kept, the slash becomes '_', and the result no longer starts with a dot.
  EXPECT_EQ(identifier_file_stem("../x"), "_.._x");
  EXPECT_EQ(identifier_file_stem(""), "_");
  const std::string long_a(200, 'a');
  const std::string long_b = std::string(199, 'a') + "b";
  EXPECT_LE(identifier_file_stem(long_a).size(), 64U);
  // Inputs that differ only past the length cap still get different stems.
  EXPECT_NE(identifier_file_stem(long_a), identifier_file_stem(long_b));
}

// Runs a test body with XDG_RUNTIME_DIR set as given (nullptr: unset), then restores it.
class Location : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first call to runtime_dir also points XDG_RUNTIME_DIR at a private folder, so the value
    // saved here is that folder.
    m_saved = fw::testing::runtime_dir();
    m_identifier = fw::testing::unique_identifier();
    // This is the fallback folder socket_location is expected to use: /tmp, then the identifier
    // and the effective user id.
    m_tmp_dir = fs::path("/tmp") / (m_identifier + "-" + std::to_string(::geteuid()));
  }
  void TearDown() override {
    ::setenv("XDG_RUNTIME_DIR", m_saved.c_str(), 1);
    std::error_code ignored;
    // Errors are ignored because a test may have made neither folder, or left a link in place of
    // one.
    fs::remove_all(m_tmp_dir, ignored);
    fs::remove_all(m_scratch, ignored);
  }
  fs::path scratch(const std::string& name) {
    m_scratch = fw::testing::runtime_dir() / ("scratch-" + m_identifier);
    fs::create_directories(m_scratch);
    return m_scratch / name;
  }

  fs::path m_saved;
  std::string m_identifier;
  fs::path m_tmp_dir;
  fs::path m_scratch;
};

TEST_F(Location, UsesTheRuntimeFolderWhenItIsOurs) {
  const auto location = socket_location(m_identifier);
  ASSERT_TRUE(location) << location.error().message;
  EXPECT_EQ(location->socket, fw::testing::runtime_dir() / (m_identifier + ".sock"));
  EXPECT_EQ(location->lock.parent_path(), fw::testing::runtime_dir());
}

TEST_F(Location, FallsBackToAPrivateTmpFolder) {
  const auto open_runtime = scratch("open");
  fs::create_directories(open_runtime);
  ::chmod(open_runtime.c_str(), 0777);
  const std::string relative = "relative/dir";
  for (const char* runtime : {static_cast<const char*>(nullptr), open_runtime.c_str(), relative.c_str()}) {
    if (runtime == nullptr) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    }
    const auto location = socket_location(m_identifier);
    ASSERT_TRUE(location) << location.error().message;
    EXPECT_EQ(location->socket, m_tmp_dir / (m_identifier + ".sock"));
    struct stat st {};
    // lstat does not follow links, so a link at the fallback path would not pass as a folder.
    ASSERT_EQ(::lstat(m_tmp_dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700U);
    EXPECT_EQ(st.st_uid, ::geteuid());
  }
}

TEST_F(Location, RuntimeFolderOfAnotherUserIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder for another user";
  const auto foreign = scratch("foreign");
  fs::create_directories(foreign);
  // Hands the folder to a different uid, which needs root.
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  ::setenv("XDG_RUNTIME_DIR", foreign.c_str(), 1);
  const auto location = socket_location(m_identifier);
  ASSERT_TRUE(location);
  EXPECT_EQ(location->socket.parent_path(), m_tmp_dir);
}

TEST_F(Location, RefusesATmpFolderThatIsALinkOrNotPrivate) {
  ::unsetenv("XDG_RUNTIME_DIR");
  const auto target = scratch("target");
  fs::create_directories(target);
  fs::create_directory_symlink(target, m_tmp_dir);
  // A link at the fallback path is refused even though its target exists.
  EXPECT_FALSE(socket_location(m_identifier));
  fs::remove(m_tmp_dir);

  fs::create_directory(m_tmp_dir);
  ::chmod(m_tmp_dir.c_str(), 0777);
  EXPECT_FALSE(socket_location(m_identifier));
}

TEST_F(Location, AppStillStartsWhenTheFolderIsUnusable) {
  ::unsetenv("XDG_RUNTIME_DIR");
  const auto target = scratch("target");
  fs::create_directories(target);
  fs::create_directory_symlink(target, m_tmp_dir);
  fw::testing::Calls calls;
  auto app = fw::testing::build_copy(m_identifier, calls.callback());
  EXPECT_TRUE(app) << app.error().message;
  // The app still builds, and the link's target stays untouched.
  EXPECT_TRUE(fs::is_empty(target)) << "nothing may be put into a folder reached through a link";
}

}  // namespace
}  // namespace fw::detail
