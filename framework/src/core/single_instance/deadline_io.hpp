#pragma once
// Reads and writes on a non-blocking socket that give up at a deadline or when `stop_fd`
// (if given) becomes readable, so no peer can hold us longer than we allow.
#include <chrono>
#include <cstddef>
#include <span>

namespace fw::detail {

using Clock = std::chrono::steady_clock;

bool write_all(int fd, std::span<const char> data, Clock::time_point deadline, int stop_fd = -1);
bool read_exact(int fd, std::span<char> data, Clock::time_point deadline, int stop_fd = -1);
// Waits for `fd` to become readable (or writable); false on deadline, stop or error.
bool wait_ready(int fd, bool for_write, Clock::time_point deadline, int stop_fd = -1);

}  // namespace fw::detail
