// One test per outcome CTest must tell apart.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(Probe, Passes) {}

TEST(Probe, Fails) {
  ADD_FAILURE() << "the probe failed";
}

TEST(Probe, Skips) {
  GTEST_SKIP() << "the probe's tool is missing";
}

// As LeakSanitizer does: the status changes after main has returned.
TEST(Probe, SkipsThenFailsAtExit) {
  std::atexit([] { std::_Exit(23); });
  GTEST_SKIP() << "the probe's tool is missing";
}
