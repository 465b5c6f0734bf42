/*
 * Checks that app state is stored once per type. A value made by default and a value given at
 * registration are each found by their type, and looking up a type that was never registered ends
 * the process with a message naming it.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "fw/app.hpp"
#include "fw/context.hpp"

namespace demo {
struct Links {
  std::mutex lock;
  std::string value;
};
struct Active {
  std::string label;
};
}  // namespace demo

namespace {

TEST(State, EachValueIsFoundByItsType) {
  auto builder = fw::new_app_builder();
  fw::register_state<demo::Links>(builder);
  fw::register_state<demo::Active>(builder, demo::Active{"quorva"});
  auto app = fw::build_app(std::move(builder), fw::AppContext{});
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(fw::state_of<demo::Active>(app->handle()).label, "quorva");
  auto& links = fw::state_of<demo::Links>(app->handle());
  links.value = "changed";
  // Comparing addresses shows that the lookup returns the stored object, so a change made through
  // one reference is seen by every later lookup.
  EXPECT_EQ(&links, &fw::state_of<demo::Links>(app->handle()));
  EXPECT_EQ(fw::state_of<demo::Links>(app->handle()).value, "changed");
}

TEST(StateDeathTest, LookupOfAnUnregisteredTypeAbortsNamingIt) {
  auto app = fw::build_app(fw::new_app_builder(), fw::AppContext{});
  ASSERT_TRUE(app.ok());
  EXPECT_DEATH((void)fw::state_of<demo::Links>(app->handle()),
               "state\\(\\) called before manage\\(\\) for demo::Links");
}

}  // namespace
