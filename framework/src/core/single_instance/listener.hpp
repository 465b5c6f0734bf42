#pragma once
// The running copy's side: a thread that accepts one hand-over per connection from our own
// user, acknowledges it and passes it on. Destroying it stops the thread and removes the socket.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "core/single_instance/handover.hpp"
#include "core/single_instance/unique_fd.hpp"
#include "fw/result.hpp"

namespace fw::detail {

class HandoverListener {
 public:
  using Receiver = std::function<void(Handover)>;

  // Replaces whatever socket is at `socket` (the caller found no live copy there) and listens.
  static Result<std::unique_ptr<HandoverListener>> open(const std::filesystem::path& socket, Receiver receiver);

  ~HandoverListener();
  HandoverListener(const HandoverListener&) = delete;
  HandoverListener& operator=(const HandoverListener&) = delete;
  HandoverListener(HandoverListener&&) = delete;
  HandoverListener& operator=(HandoverListener&&) = delete;

 private:
  HandoverListener(std::filesystem::path socket, UniqueFd listen_fd, Receiver receiver);
  void run();
  void serve(int connection);

  std::filesystem::path m_socket;
  dev_t m_device = 0;
  ino_t m_inode = 0;
  UniqueFd m_listen;
  UniqueFd m_stop_read;
  UniqueFd m_stop_write;
  Receiver m_receiver;
  std::thread m_thread;  // last: started when everything above is ready
};

}  // namespace fw::detail
