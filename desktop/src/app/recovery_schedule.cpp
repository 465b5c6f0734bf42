#include "app/recovery_schedule.hpp"

#include <algorithm>

namespace quorvane {

std::chrono::milliseconds retry_delay(unsigned failures) {
  auto delay = kFirstRetry;
  for (unsigned i = 1; i < failures && delay < kLongestRetry; ++i) delay *= 2;
  return std::min(delay, kLongestRetry);
}

std::chrono::milliseconds CrashLoop::reload_delay(RecoveryClock::time_point now) {
  while (!m_ends.empty() && now - m_ends.front() >= kWindow) m_ends.pop_front();
  m_ends.push_back(now);
  return m_ends.size() >= kEndsBeforeRest ? kRest : std::chrono::milliseconds(0);
}

}  // namespace quorvane
