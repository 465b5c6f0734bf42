#pragma once
// Serialises the connect-or-listen step of copies started at the same moment, so only one of
// them ends up listening. Best effort: waits a bounded time, then goes on without the lock.
#include <filesystem>

#include "core/single_instance/deadline_io.hpp"
#include "core/single_instance/unique_fd.hpp"

namespace fw::detail {

class StartLock {
 public:
  StartLock(const std::filesystem::path& path, Clock::time_point deadline);
  [[nodiscard]] bool held() const { return m_fd.valid(); }

 private:
  UniqueFd m_fd;  // closing it releases the lock
};

}  // namespace fw::detail
