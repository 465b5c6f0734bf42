#include <gtest/gtest.h>

#include "fw/app.hpp"
#include "fw/context.hpp"
#include "fw/headless.hpp"

namespace {

struct Counter {
  int value = 0;
};

TEST(State, FoundByType) {
  auto builder = fw::new_app_builder();
  fw::register_state<Counter>(builder, Counter{7});
  auto app = fw::build_app(std::move(builder), fw::AppContext{});
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(fw::state_of<Counter>(app->handle()).value, 7);
}

}  // namespace
