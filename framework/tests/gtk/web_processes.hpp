/*
 * Reads /proc once to map each parent pid to its children and each pid to its command name, then
 * walks the descendants of the current process and collects those whose name starts with the web
 * process prefix. An entry whose stat cannot be read, as when the process has already exited, is
 * skipped. The prefix has 15 characters, which is as much of a command name as the kernel keeps.
 */
#pragma once
// The engine's web processes among this test process's descendants, found through /proc.
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fw_gtk_test {

inline std::vector<pid_t> web_processes() {
  std::map<pid_t, std::vector<pid_t>> children;
  std::map<pid_t, std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    // Only all-digit entries are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: comm may hold blanks, so read from its closing parenthesis.
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    // close + 2 skips the ") " before the state field.
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    const auto pid = static_cast<pid_t>(std::stol(name));
    children[parent].push_back(pid);
    names[pid] = line.substr(open + 1, close - open - 1);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> queue{::getpid()};
  std::set<pid_t> seen;
  while (!queue.empty()) {
    const auto pid = queue.back();
    queue.pop_back();
    // A pid already visited is not expanded again.
    if (!seen.insert(pid).second) continue;
    for (const auto child : children[pid]) {
      // A match is still queued, so its own descendants are searched too.
      if (names[child].starts_with("WebKitWebProces")) found.push_back(child);
      queue.push_back(child);
    }
  }
  return found;
}

}  // namespace fw_gtk_test
