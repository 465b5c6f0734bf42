/*
 * Decides once per process whether WebKit's sandbox can start. probe_sandbox checks both helper
 * programs, then probe_user_namespace clones a child into a new user namespace and has it write
 * its own uid map, reading the verdict from the child's exit status. enable_web_sandbox runs that
 * probe once, prints sandbox_notice with program_name when something blocks it, and enables the
 * sandbox only when nothing did.
 */
#include "gtk/web_sandbox.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fw::gtk {
namespace {

bool is_program(const std::filesystem::path& path) {
  std::error_code error;
  // Both tests must pass, so a folder, or a file without execute permission, counts as missing;
  // the error_code overload keeps a failed stat from throwing.
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// In the child: maps this user's id into its new namespace, as bubblewrap does. AppArmor's
// restriction of unprivileged user namespaces (Ubuntu 23.10 and later) lets the namespace be
// made and refuses this step.
[[noreturn]] void map_own_uid(const char* map, size_t length) {
  const int fd = ::open("/proc/self/uid_map", O_WRONLY | O_CLOEXEC);
  // The exit status is all the parent sees, and only its low 8 bits survive, so errno is masked to
  // fit; the write below must put the whole line or the child exits with errno.
  if (fd < 0) ::_exit(errno & 0xff);
  const auto written = ::write(fd, map, length);
  ::_exit(written == static_cast<ssize_t>(length) ? 0 : (errno & 0xff));
}

std::optional<SandboxBlocker> probe_user_namespace() {
  char map[64];
  const auto uid = ::getuid();
  // Formatted before the clone so the child only has to open and write; for uid 1000 the line is
  // "1000 1000 1", mapping that id to itself for a range of one.
  const int length = std::snprintf(map, sizeof map, "%u %u 1\n", uid, uid);
  // A plain clone (no shared memory) that starts the child in a new user namespace; the child
  // makes only system calls, so it is safe from a process with threads.
  const auto child =
      ::syscall(SYS_clone, CLONE_NEWUSER | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
  // A failed clone means the namespace itself was refused; errno is kept for the notice, where
  // ENOSPC picks the max_user_namespaces advice.
  if (child < 0) return SandboxBlocker{SandboxBlocker::Step::NoUserNamespace, errno};
  if (child == 0) map_own_uid(map, static_cast<size_t>(length));
  int status = 0;
  // Retries only when a signal interrupts waitpid, so the child is reaped before its status is
  // read.
  while (::waitpid(static_cast<pid_t>(child), &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  // A child ended by a signal has no exit code, so EPERM is reported for it.
  return SandboxBlocker{SandboxBlocker::Step::NoUidMap,
                        WIFEXITED(status) ? WEXITSTATUS(status) : EPERM};
}

std::string program_name() {
  std::error_code error;
  // The name comes from the running binary's file, so it matches the AppArmor profile path the
  // notice names; GLib's program name, then "app", are used when the link can't be read.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(g_get_prgname() != nullptr ? g_get_prgname() : "app")
               : self.filename().string();
}

}  // namespace

std::optional<SandboxBlocker> probe_sandbox(const SandboxTools& tools) {
  // Checked in this order, so a missing bwrap is reported even when the proxy is missing too;
  // neither tool check carries an errno.
  if (!is_program(tools.bwrap)) return SandboxBlocker{SandboxBlocker::Step::NoBwrap, 0};
  if (!is_program(tools.dbus_proxy)) return SandboxBlocker{SandboxBlocker::Step::NoDbusProxy, 0};
  return probe_user_namespace();
}

std::string sandbox_notice(const SandboxBlocker& blocker, const std::string& program) {
  // strerror runs only for a nonzero error, so the two tool steps, which carry 0, get an empty
  // reason, and their texts don't use it.
  const std::string reason = blocker.error != 0 ? std::strerror(blocker.error) : "";
  std::string why;
  std::string fix;
  switch (blocker.step) {
    case SandboxBlocker::Step::NoBwrap:
      why = "/usr/bin/bwrap is missing";
      fix = "install the bubblewrap package";
      break;
    case SandboxBlocker::Step::NoDbusProxy:
      why = "/usr/bin/xdg-dbus-proxy is missing";
      fix = "install the xdg-dbus-proxy package";
      break;
    case SandboxBlocker::Step::NoUserNamespace:
      why = "this user may not create user namespaces (" + reason + ")";
      fix = blocker.error == ENOSPC
                ? "raise the sysctl user.max_user_namespaces above 0"
                : "set the sysctl kernel.unprivileged_userns_clone=1 where the kernel has it";
      break;
    case SandboxBlocker::Step::NoUidMap:
      why =
          "user namespaces are restricted, likely by AppArmor (setting up uid map: " + reason + ")";
      fix =
          "load the AppArmor profile that allows them for this program (apparmor_parser -r "
          "/etc/apparmor.d/" +
          program + ")";
      break;
  }
  // For NoBwrap and program "notes" this gives "notes: web pages run without a sandbox:
  // /usr/bin/bwrap is missing; an administrator can install the bubblewrap package".
  return program + ": web pages run without a sandbox: " + why + "; an administrator can " + fix;
}

void enable_web_sandbox(WebKitWebContext* context) {
  // A function-local static is initialized once even when several threads arrive together, so
  // every later context reuses this answer without probing or printing again.
  static const auto blocker = [] {
    auto found = probe_sandbox(SandboxTools{});
    if (found) std::fprintf(stderr, "%s\n", sandbox_notice(*found, program_name()).c_str());
    return found;
  }();
  // With a blocker the context is left untouched rather than having the sandbox set off.
  if (!blocker) webkit_web_context_set_sandbox_enabled(context, TRUE);
}

}  // namespace fw::gtk
