/*
 * Shows what an X desktop sees of the test's app, and runs helper processes beside the GLib main
 * loop. StartupMessages opens its own X connection, watches the root window, and rebuilds
 * startup-notification client messages that arrive in 20-byte pieces, keeping the pieces of each
 * sending window apart. poll must be called to drain events, and wait_for_remove calls it again
 * and again through wait_until. wm_class and xid_text read a realized GTK window on X11 and give
 * empty results otherwise. Child spawns a process with a tailored environment, and a GLib child
 * watch, which runs only while the main context is iterated, records its exit in state shared with
 * the callback.
 */
#include "desktop_probe.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "gtk_fixture.hpp"

// Last: Xlib defines macros (Status, Bool) that clash with C++ names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace fw_gtk_test {

StartupMessages::StartupMessages() : m_display(XOpenDisplay(nullptr)) {
  // Without a display the atoms stay 0, and poll returns the empty list.
  if (m_display == nullptr) return;
  m_begin = XInternAtom(m_display, "_NET_STARTUP_INFO_BEGIN", False);
  m_more = XInternAtom(m_display, "_NET_STARTUP_INFO", False);
  // Senders broadcast to the root window with this mask.
  XSelectInput(m_display, DefaultRootWindow(m_display), PropertyChangeMask);
  // The sync makes the server apply the selection before the constructor returns, so messages sent
  // after construction are not missed.
  XSync(m_display, False);
}

StartupMessages::~StartupMessages() {
  if (m_display != nullptr) XCloseDisplay(m_display);
}

const std::vector<std::string>& StartupMessages::poll() {
  while (m_display != nullptr && XPending(m_display) > 0) {
    XEvent event{};
    XNextEvent(m_display, &event);
    // Only 8-bit-format client messages carry startup text.
    if (event.type != ClientMessage || event.xclient.format != 8) continue;
    const auto& message = event.xclient;
    if (message.message_type != m_begin && message.message_type != m_more) continue;
    // operator[] makes an empty entry for a window's first piece.
    auto& text = m_partial[message.window];
    // A BEGIN piece starts a new message and drops any unfinished text from the same window.
    if (message.message_type == m_begin) text.clear();
    // Each event carries 20 bytes; a NUL ends the message.
    const auto length = strnlen(message.data.b, sizeof(message.data.b));
    text.append(message.data.b, length);
    // A piece shorter than 20 bytes held the NUL, so the message is complete. For example, a
    // 45-byte message comes as 20 + 20 + 5 bytes and ends on the third piece. A 40-byte message
    // needs a further piece whose first byte is NUL (length 0).
    if (length < sizeof(message.data.b)) {
      m_messages.push_back(text);
      m_partial.erase(message.window);
    }
  }
  // Messages are never cleared, so this is everything since construction.
  return m_messages;
}

bool StartupMessages::wait_for_remove(const std::string& id) {
  // Only an exact match counts: for id "abc" the message must be `remove: ID="abc"` and nothing
  // more.
  const auto expected = "remove: ID=\"" + id + "\"";
  return wait_until([&] {
    for (const auto& message : poll()) {
      if (message == expected) return true;
    }
    return false;
  });
}

std::pair<std::string, std::string> wm_class(GtkWindow* window) {
  auto* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return {};
  XClassHint hint{};
  if (XGetClassHint(GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window), &hint) == 0)
    return {};
  // A missing field becomes an empty string. Both strings are then freed with XFree.
  std::pair<std::string, std::string> out{hint.res_name != nullptr ? hint.res_name : "",
                                          hint.res_class != nullptr ? hint.res_class : ""};
  XFree(hint.res_name);
  XFree(hint.res_class);
  return out;
}

std::string xid_text(GtkWindow* window) {
  auto* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return {};
  return std::to_string(GDK_WINDOW_XID(gdk_window));
}

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const std::vector<std::string>& unset) {
  // args needs non-const char* into strings that stay alive through the spawn, hence the local
  // copy.
  std::vector<std::string> arguments = argv;
  std::vector<char*> args;
  for (auto& a : arguments) args.push_back(a.data());
  args.push_back(nullptr);
  char** envp = g_get_environ();
  // Unsetting comes before setting, so a name in both lists ends up set.
  for (const auto& name : unset) envp = g_environ_unsetenv(envp, name.c_str());
  for (const auto& [name, value] : env)
    envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
  GError* error = nullptr;
  const gboolean spawned = g_spawn_async(
      nullptr, args.data(), envp, GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH),
      nullptr, nullptr, &m_pid, &error);
  g_strfreev(envp);
  if (spawned == FALSE) {
    if (error != nullptr) g_error_free(error);
    // A zero pid makes started() false and wait_exit return nothing.
    m_pid = 0;
    return;
  }
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, m_pid,
      [](GPid pid, gint status, gpointer data) {
        // The watch holds its own shared_ptr copy, deleted by the destroy notify, so State
        // outlives this Child if the callback fires later.
        auto& state = **static_cast<std::shared_ptr<State>*>(data);
        state.exited = true;
        state.status = status;
        g_spawn_close_pid(pid);
      },
      new std::shared_ptr<State>(m_state),
      [](gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); });
}

Child::~Child() {
  // The kill is followed by up to 5 s of loop iteration, so the watch can reap the process.
  if (m_pid > 0 && !m_state->exited) {
    ::kill(m_pid, SIGKILL);
    wait_until([this] { return m_state->exited; }, 5000);
  }
}

std::optional<int> Child::wait_exit(int timeout_ms) {
  if (m_pid <= 0) return std::nullopt;
  // On timeout the process is killed and nothing is returned, even if it then exits.
  if (!wait_until([this] { return m_state->exited; }, timeout_ms)) {
    ::kill(m_pid, SIGKILL);
    wait_until([this] { return m_state->exited; }, 5000);
    return std::nullopt;
  }
  const int status = m_state->status;
  // A child ended by a signal gives nothing rather than a code.
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

void run_detached(const std::string& command) {
  // The trailing " &" makes the shell background the command, so system returns at once; its
  // result is ignored.
  const std::string line = command + " &";
  (void)std::system(line.c_str());
}

}  // namespace fw_gtk_test
