/*
 * Checks that an app built from an empty builder and default context can be started by a headless
 * runner.
 */
#include <gtest/gtest.h>

#include "fw/headless.hpp"

TEST(HeadlessLoop, Starts) {
  auto app = fw::build_app(fw::new_app_builder(), fw::AppContext{});
  ASSERT_TRUE(app.ok());
  fw::headless::Runner runner(std::move(*app));
  EXPECT_TRUE(runner.start().ok());
}
