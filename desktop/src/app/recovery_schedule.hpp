#pragma once
// When a view that lost its page tries again: a failed load of the site after waits that double
// from 2 s up to a minute; a page whose process keeps ending only after a minute's rest.
#include <chrono>
#include <cstddef>
#include <deque>

namespace quorvane {

using RecoveryClock = std::chrono::steady_clock;

inline constexpr std::chrono::milliseconds kFirstRetry{2000};
inline constexpr std::chrono::milliseconds kLongestRetry{60000};

// How long a view's process may go without answering before it is ended and the view reloaded.
inline constexpr std::chrono::milliseconds kUnresponsiveLimit{30000};

// The wait before the next load after `failures` failed loads in a row (1 or more).
std::chrono::milliseconds retry_delay(unsigned failures);

// The ends of one view's process: three within a minute make the next reload wait a minute, so
// a page that crashes at once can't keep the machine busy.
class CrashLoop {
 public:
  static constexpr std::chrono::milliseconds kWindow{60000};
  static constexpr std::chrono::milliseconds kRest{60000};
  static constexpr std::size_t kEndsBeforeRest = 3;

  // Notes an end at `now`; returns the wait before the view loads again.
  std::chrono::milliseconds reload_delay(RecoveryClock::time_point now);

 private:
  std::deque<RecoveryClock::time_point> m_ends;  // within the last window
};

}  // namespace quorvane
