#pragma once
// What the desktop sees of an app, read over a connection of the test's own to the X server,
// and other processes run beside the test's loop.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fw/pinned.hpp"

struct _XDisplay;

namespace fw_gtk_test {

// Collects the start-up notification messages (_NET_STARTUP_INFO) sent to the root window
// from the moment it is made.
class StartupMessages : fw::Pinned {
 public:
  StartupMessages();
  ~StartupMessages();

  // Reads what has arrived; every complete message so far, in order.
  const std::vector<std::string>& poll();
  // Waits (iterating the main context) for `remove: ID="<id>"`, the end of `id`'s sequence.
  bool wait_for_remove(const std::string& id);

 private:
  _XDisplay* m_display = nullptr;
  unsigned long m_begin = 0;  // Atoms
  unsigned long m_more = 0;
  std::map<unsigned long, std::string> m_partial;  // by sending window
  std::vector<std::string> m_messages;
};

// WM_CLASS of a realized window: instance name and class name.
std::pair<std::string, std::string> wm_class(GtkWindow* window);
// The X window id of a realized window, in decimal.
std::string xid_text(GtkWindow* window);

// A child process; its exit is reaped by the main context.
class Child : fw::Pinned {
 public:
  // `env`: variables to set; `unset`: variables to leave out. The rest is inherited.
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
        const std::vector<std::string>& unset = {});
  ~Child();

  [[nodiscard]] bool started() const { return m_pid > 0; }
  // Waits, iterating the main context, for the exit; its status, or nothing (killed) on timeout.
  std::optional<int> wait_exit(int timeout_ms = 20000);

 private:
  struct State {
    bool exited = false;
    int status = 0;
  };
  GPid m_pid = 0;
  std::shared_ptr<State> m_state = std::make_shared<State>();  // shared with the child watch
};

// Runs `command` through the shell, without waiting; for xdotool.
void run_detached(const std::string& command);

}  // namespace fw_gtk_test
