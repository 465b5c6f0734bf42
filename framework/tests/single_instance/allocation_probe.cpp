/*
 * Replaces the global operator new and delete with malloc and free. While any LargestAllocation
 * lives, it keeps the largest size asked of new. The probe count and the largest size are atomics,
 * so allocations on any thread are seen.
 */
#include "allocation_probe.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> g_probes{0};
std::atomic<std::size_t> g_largest{0};

void note(std::size_t size) {
  if (g_probes.load(std::memory_order_relaxed) == 0) return;
  std::size_t seen = g_largest.load(std::memory_order_relaxed);
  // On failure compare_exchange_weak reloads seen, so the loop ends once the stored value is at
  // least size.
  while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

void* allocate(std::size_t size) noexcept {
  note(size);
  // malloc(0) may return null, which would make operator new throw. Asking for one byte keeps a
  // zero-size new returning a usable pointer.
  return std::malloc(size == 0 ? 1 : size);  // NOLINT(cppcoreguidelines-no-malloc)
}

void* allocate_or_throw(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace fw::testing {

LargestAllocation::LargestAllocation() {
  // Sizes seen under an earlier probe are dropped before this one starts counting.
  g_largest.store(0);
  g_probes.fetch_add(1);
}

LargestAllocation::~LargestAllocation() {
  g_probes.fetch_sub(1);
}

std::size_t LargestAllocation::bytes() const {
  return g_largest.load();
}

}  // namespace fw::testing

// Every plain form, so that what one allocates another may free: all of them are malloc's.
void* operator new(std::size_t size) {
  return allocate_or_throw(size);
}
void* operator new[](std::size_t size) {
  return allocate_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
