/*
 * Each period, kills every web process descended from this one whose resident memory exceeds the
 * ceiling. A thread started in the constructor does the work. It walks /proc for descendants,
 * matches them by name and reads each one's resident size. The destructor sets m_stopping under
 * the mutex, wakes the thread and joins it.
 */
#include "gtk/memory_guard.hpp"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fw::gtk {
namespace {

// A child is listed under the thread that created it, so every thread's children file is read. A
// missing directory sets the error code and yields an empty list rather than throwing.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> found;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream children(task.path() / "children");
    pid_t child = 0;
    while (children >> child) found.push_back(child);
  }
  return found;
}

std::string name_of(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// statm's second field counts resident pages; an unreadable file gives 0, which never exceeds the
// ceiling. Example: 300000 pages of 4096 bytes is 1228800000 bytes.
std::size_t resident_bytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  std::size_t size = 0;
  std::size_t resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

std::vector<pid_t> own_web_processes() {
  std::vector<pid_t> found;
  // A stack-driven walk over all descendants, so a web process whose parent is another child is
  // found as well.
  std::vector<pid_t> queue = children_of(::getpid());
  while (!queue.empty()) {
    const auto pid = queue.back();
    queue.pop_back();
    // The kernel keeps 15 characters of the name: "WebKitWebProcess" reads "WebKitWebProces".
    if (name_of(pid).starts_with("WebKitWebProces")) found.push_back(pid);
    for (const auto child : children_of(pid)) queue.push_back(child);
  }
  return found;
}

MemoryGuard::MemoryGuard(std::size_t ceiling_bytes, std::chrono::milliseconds every)
    : m_ceiling(ceiling_bytes), m_every(every), m_thread([this] { watch(); }) {}

MemoryGuard::~MemoryGuard() {
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void MemoryGuard::watch() {
  std::unique_lock lock(m_mutex);
  // wait_for returns true only once m_stopping is set; each timeout without it runs one scan.
  while (!m_wake.wait_for(lock, m_every, [this] { return m_stopping; })) {
    for (const auto pid : own_web_processes()) {
      if (resident_bytes(pid) > m_ceiling) ::kill(pid, SIGKILL);
    }
  }
}

}  // namespace fw::gtk
