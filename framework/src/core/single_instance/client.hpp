#pragma once
#include <filesystem>

#include "core/single_instance/deadline_io.hpp"
#include "core/single_instance/handover.hpp"

namespace fw::detail {

enum class HandoverResult {
  Delivered,   // a running copy took it: this copy should end
  NoListener,  // nothing there, or a socket left by a copy that died
  Unanswered,  // something is there but gave no acknowledgement in time
};

HandoverResult hand_over(const std::filesystem::path& socket, const Handover& handover, Clock::time_point deadline);

}  // namespace fw::detail
