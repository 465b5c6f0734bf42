#pragma once
// One page command in flight: its facts and its single answer channel.
#include <atomic>
#include <string>

#include "fw/app.hpp"
#include "fw/command.hpp"
#include "fw_backend/backend.hpp"

namespace fw::detail {

struct CallData {
  CallData(std::string name_, Json args_, AppRef app_, std::string view_label_,
           std::string window_label_, backend::ViewId view_, backend::PageReply reply_);
  ~CallData();  // rejects a call that no copy answered
  CallData(const CallData&) = delete;
  CallData& operator=(const CallData&) = delete;
  CallData(CallData&&) = delete;
  CallData& operator=(CallData&&) = delete;

  // The first answer goes to the page, on the main thread; later ones are dropped.
  void deliver(Answer answer);

  std::string name;
  Json args;
  AppRef app;
  std::string view_label;
  std::string window_label;
  backend::ViewId view = 0;
  backend::PageReply reply;
  std::atomic<bool> answered{false};
};

}  // namespace fw::detail
