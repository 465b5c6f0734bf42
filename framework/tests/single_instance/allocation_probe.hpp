#pragma once
// The largest single allocation through operator new, from any thread, while a probe lives: a
// test can show that a size a peer announced was refused before memory was taken for it. This
// test program replaces the global operator new and delete for it; they forward to malloc.
#include <cstddef>

namespace fw::testing {

class LargestAllocation {
 public:
  LargestAllocation();
  ~LargestAllocation();
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;
  LargestAllocation(LargestAllocation&&) = delete;
  LargestAllocation& operator=(LargestAllocation&&) = delete;

  // The largest size asked for since this probe was made.
  [[nodiscard]] std::size_t bytes() const;
};

}  // namespace fw::testing
