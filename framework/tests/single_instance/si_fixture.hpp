#pragma once
// Shared set-up: a private runtime folder, one identifier per test, the first copy built in
// this process, and the peer program started as a real second process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fw/app.hpp"
#include "fw/context.hpp"
#include "fw/plugins.hpp"

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace fw::testing {

inline const std::filesystem::path& runtime_dir() {
  static const std::filesystem::path dir = [] {
    auto path = std::filesystem::temp_directory_path() / ("fw-si-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    return path;
  }();
  return dir;
}

inline std::string unique_identifier() {
  static int counter = 0;
  return "org.example.sitest-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

struct Call {
  std::vector<std::string> args;
  std::string cwd;
};

// What the first copy's callback saw, from the worker thread it runs on.
class Calls {
 public:
  SecondInstanceCallback callback() {
    return [this](const AppRef&, std::vector<std::string> args, std::string cwd) {
      // Notify under the lock: the waiting test may destroy this object as soon as it wakes.
      const std::lock_guard lock(m_mutex);
      m_calls.push_back({std::move(args), std::move(cwd)});
      m_changed.notify_all();
    };
  }
  std::optional<Call> wait_first(std::chrono::seconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [this] { return !m_calls.empty(); })) return std::nullopt;
    return m_calls.front();
  }
  std::size_t count() {
    const std::lock_guard lock(m_mutex);
    return m_calls.size();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Call> m_calls;
};

inline Result<App> build_copy(const std::string& identifier, SecondInstanceCallback callback) {
  auto builder = new_app_builder();
  register_plugin(builder, single_instance_plugin(std::move(callback)));
  AppContext context;
  context.app_config.identifier = identifier;
  return build_app(std::move(builder), std::move(context));
}

// Checks `done` every 10 ms until it holds or the time is up; returns done().
inline bool poll_until(const std::function<bool()>& done,
                       std::chrono::seconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

struct PeerResult {
  int exit_code = -1;  // -1: killed after the time ran out
};

// Runs the peer program with `argv` (argv[0] included) in `cwd`, keyed by `identifier`.
inline PeerResult run_peer(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                           const std::string& identifier) {
  std::vector<std::string> env_text{"FW_PEER_IDENTIFIER=" + identifier};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with("FW_PEER_IDENTIFIER=")) continue;
    env_text.emplace_back(*e);
  }
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> arg_text = argv;
  std::vector<char*> args;
  for (auto& a : arg_text) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, FW_SINGLE_INSTANCE_PEER, &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};

  int status = 0;
  if (!poll_until([&] { return ::waitpid(pid, &status, WNOHANG) != 0; },
                  std::chrono::seconds(20))) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return {};
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Whether a copy listening at `socket` has accepted a connection it still holds: the kernel
// lists the accepted end as connected, one still in the backlog as connecting.
inline bool holds_accepted_connection(const std::filesystem::path& socket) {
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, state, inode, path;
    fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path;
    if (path == socket.string() && state == "03") return true;
  }
  return false;
}

}  // namespace fw::testing
