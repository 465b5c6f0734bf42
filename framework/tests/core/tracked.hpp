#pragma once
// Managed state that says when it is freed: tests use it to see that the app really goes.

namespace fw_core_test {

struct Tracked {
  explicit Tracked(bool& freed_flag) : freed(freed_flag) {}
  ~Tracked() { freed = true; }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  Tracked(Tracked&&) = delete;
  Tracked& operator=(Tracked&&) = delete;
  bool& freed;
};

}  // namespace fw_core_test
