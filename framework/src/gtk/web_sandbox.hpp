#pragma once
// WebKit's bubblewrap sandbox for every web process: on where it can start, and where it can't
// (no user namespaces for this user, or a tool missing) off, with one line on standard error
// that says why and what an administrator can do. WebKit itself aborts every web process when
// the sandbox is on and cannot start, so the app would show nothing.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fw::gtk {

struct SandboxTools {
  std::filesystem::path bwrap = "/usr/bin/bwrap";  // where WebKit runs them from
  std::filesystem::path dbus_proxy = "/usr/bin/xdg-dbus-proxy";
};

// Why the sandbox can't start, at the step that failed.
struct SandboxBlocker {
  enum class Step { NoBwrap, NoDbusProxy, NoUserNamespace, NoUidMap } step;
  int error = 0;  // errno of the failed step; 0 for a missing tool
};

// Tries what bubblewrap does first (a user namespace of its own with this user's id mapped in
// it) in a short-lived child; nothing when the sandbox can start.
std::optional<SandboxBlocker> probe_sandbox(const SandboxTools& tools);

// The one line for standard error, without its newline. `program` names the program and its
// AppArmor profile.
std::string sandbox_notice(const SandboxBlocker& blocker, const std::string& program);

// Turns the sandbox on for `context`, or, where this process can't start it, writes the notice
// (once per process). Probes once per process.
void enable_web_sandbox(WebKitWebContext* context);

}  // namespace fw::gtk
