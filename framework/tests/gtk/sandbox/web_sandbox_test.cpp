// Web processes run in the engine's sandbox, and the probe that decides whether it can start
// names the step that fails on a machine where it can't.
#include "gtk/web_sandbox.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "../gtk_fixture.hpp"
#include "../http_server.hpp"
#include "../web_processes.hpp"
#include "gtk/signal.hpp"

namespace fw_gtk_test {
namespace {

namespace fs = std::filesystem;
using Step = fw::gtk::SandboxBlocker::Step;

constexpr const char* kSecret = "kunci-rahsia-8d1f";
constexpr const char* kReaderFile = "libfw_gtk_file_reader_extension.so";

bool write_file(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return whole;
}

// In the probing child: root of a user namespace of its own that may make no more of them.
bool cap_user_namespaces() {
  const auto uid = ::getuid();
  const auto gid = ::getgid();
  return ::unshare(CLONE_NEWUSER) == 0 && write_file("/proc/self/setgroups", "deny") &&
         write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") &&
         write_file("/proc/sys/user/max_user_namespaces", "0");
}

// A real id that differs from the effective one: the kernel then refuses the map bubblewrap
// writes, as AppArmor's restriction does.
bool split_ids() {
  return ::setresuid(65534, 0, 0) == 0;
}

struct ProbeCase {
  const char* name;
  fw::gtk::SandboxTools tools;
  std::function<bool()> setup;  // in the child that probes; false when it can't be made here
  std::optional<Step> step;     // nothing: the sandbox can start
  int error;
  const char* hint;  // the administrator's remedy in the notice
};

// The probe's answer from a child process, so that changed ids and namespaces stay there.
std::optional<fw::gtk::SandboxBlocker> probe_in_child(const ProbeCase& c, bool& set_up) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    int answer[3] = {0, -1, 0};  // set up, step, error
    if (!c.setup || c.setup()) {
      answer[0] = 1;
      if (auto blocker = fw::gtk::probe_sandbox(c.tools)) {
        answer[1] = static_cast<int>(blocker->step);
        answer[2] = blocker->error;
      }
    }
    (void)!::write(pipe_fds[1], answer, sizeof answer);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  int answer[3] = {0, -1, 0};
  const bool read_all = ::read(pipe_fds[0], answer, sizeof answer) == sizeof answer;
  ::close(pipe_fds[0]);
  ::waitpid(child, nullptr, 0);
  set_up = read_all && answer[0] == 1;
  if (answer[1] < 0) return std::nullopt;
  return fw::gtk::SandboxBlocker{static_cast<Step>(answer[1]), answer[2]};
}

TEST(GtkWebSandbox, ProbeNamesTheStepThatFailsAndItsRemedy) {
  const fw::gtk::SandboxTools real;
  fw::gtk::SandboxTools no_bwrap;
  no_bwrap.bwrap = "/nonexistent/bwrap";
  fw::gtk::SandboxTools no_proxy;
  no_proxy.dbus_proxy = "/usr/share/doc";  // there, but not a program
  const ProbeCase cases[] = {
      {"tools present, namespaces allowed", real, nullptr, std::nullopt, 0, ""},
      {"no bubblewrap", no_bwrap, nullptr, Step::NoBwrap, 0, "install the bubblewrap package"},
      {"no D-Bus proxy", no_proxy, nullptr, Step::NoDbusProxy, 0,
       "install the xdg-dbus-proxy package"},
      {"user namespaces capped at 0", real, cap_user_namespaces, Step::NoUserNamespace, ENOSPC,
       "sysctl user.max_user_namespaces"},
      {"uid map refused", real, split_ids, Step::NoUidMap, EPERM,
       "apparmor_parser -r /etc/apparmor.d/quorvane)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool set_up = false;
    const auto blocker = probe_in_child(c, set_up);
    ASSERT_TRUE(set_up) << "the case can't be made here (it needs root and user namespaces)";
    ASSERT_EQ(blocker.has_value(), c.step.has_value());
    if (!blocker) continue;
    EXPECT_EQ(blocker->step, *c.step);
    EXPECT_EQ(blocker->error, c.error);
    const auto notice = fw::gtk::sandbox_notice(*blocker, "quorvane");
    EXPECT_TRUE(notice.starts_with("quorvane: web pages run without a sandbox: ")) << notice;
    EXPECT_NE(notice.find(c.hint), std::string::npos) << notice;
    EXPECT_EQ(notice.find('\n'), std::string::npos) << notice;
  }
}

// The notice for namespaces refused outright (not capped) points at the other switch.
TEST(GtkWebSandbox, RefusedNamespacesPointAtTheCloneSwitch) {
  const auto notice = fw::gtk::sandbox_notice({Step::NoUserNamespace, EPERM}, "quorvane");
  EXPECT_NE(notice.find("kernel.unprivileged_userns_clone=1"), std::string::npos) << notice;
}

std::string link_target(const fs::path& link) {
  std::error_code error;
  return fs::read_symlink(link, error).string();
}

// The file reader goes where the engine binds it into the sandbox anyway: the cache folder.
fs::path file_reader_dir(const fs::path& cache_home) {
  return cache_home / "file-reader";
}

void load_file_reader(WebKitWebContext* context, gpointer /*data*/) {
  const auto dir = file_reader_dir(std::getenv("XDG_CACHE_HOME"));
  webkit_web_context_set_web_extensions_directory(context, dir.c_str());
}

// Run only from HomeFolderIsOutOfReach, with HOME and the data folders in a folder of its own.
TEST(GtkWebSandbox, DISABLED_WebProcessSeesNoHomeFiles) {
  const fs::path home = std::getenv("HOME");
  const auto reader = file_reader_dir(std::getenv("XDG_CACHE_HOME"));
  const auto secret = home / "secret.txt";
  HttpServer server;
  server.page("/", "<!doctype html><title>page</title>");
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{blank_view("page"), {0, 0, 400, 300}}});
    // The next web process loads the file reader.
    auto* view = web_view(ref, "page");
    const fw::gtk::Connection loading(webkit_web_view_get_context(view),
                                      "initialize-web-extensions", &load_file_reader, nullptr);
    webkit_web_view_terminate_web_process(view);
    ASSERT_TRUE(load_and_wait(ref, "page", server.url("/")));
    const auto pids = web_processes();
    ASSERT_FALSE(pids.empty()) << "no web process found";
    for (const auto pid : pids) {
      const fs::path proc = "/proc/" + std::to_string(pid);
      SCOPED_TRACE(proc.string());
      EXPECT_NE(link_target(proc / "ns/mnt"), link_target("/proc/self/ns/mnt"));
      // Its own root: a file in a folder the engine binds in is there; the home folder's is not.
      EXPECT_TRUE(fs::exists(proc / "root" / reader.relative_path() / kReaderFile));
      EXPECT_FALSE(fs::exists(proc / "root" / secret.relative_path()));
    }
    // The page's own attempt, through native code in its process.
    const auto read = run_js(ref, "page", "return nativeRead('" + secret.string() + "')");
    ASSERT_TRUE(read.ok) << read.text;
    EXPECT_TRUE(read.text.starts_with("\"refused: ")) << read.text;
    EXPECT_EQ(read.text.find(kSecret), std::string::npos) << read.text;
  });
}

TEST(GtkWebSandbox, HomeFolderIsOutOfReach) {
  const auto blocker = fw::gtk::probe_sandbox({});
  ASSERT_FALSE(blocker) << "the sandbox can't start here: "
                        << fw::gtk::sandbox_notice(*blocker, "fw_gtk_tests");
  const auto home = fs::temp_directory_path() / ("fw-gtk-sandbox-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  std::ofstream(home / "secret.txt") << kSecret << '\n';
  const auto reader = file_reader_dir(home / "cache");
  fs::create_directories(reader);
  fs::copy(fs::path(FW_WEB_EXTENSION_DIR) / kReaderFile, reader);
  const std::map<std::string, std::string> env{{"HOME", home.string()},
                                               {"XDG_DATA_HOME", (home / "data").string()},
                                               {"XDG_CACHE_HOME", (home / "cache").string()}};
  EXPECT_EQ(run_self("GtkWebSandbox.DISABLED_WebProcessSeesNoHomeFiles", env), 0);
  fs::remove_all(home);
}

}  // namespace
}  // namespace fw_gtk_test
