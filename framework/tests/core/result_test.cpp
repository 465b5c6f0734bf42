// Misusing a result is a fault in the caller: it stops the process with a message in every
// build, not only where assertions are on.
#include "fw/result.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

class ResultMisuse : public ::testing::Test {
 protected:
  ResultMisuse() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ResultMisuse, ValueOfAnErrorAborts) {
  const std::string kept = "kept";
  EXPECT_DEATH((void)fw::Result<int>(fw::make_error("boom")).value(),
               "Result::value\\(\\) called on an error: boom");
  EXPECT_DEATH((void)*fw::Result<std::string>(fw::make_error("boom")), "called on an error: boom");
  EXPECT_DEATH((void)fw::Result<const std::string&>(fw::make_error("boom"))->size(),
               "called on an error: boom");
  EXPECT_EQ(*fw::Result<const std::string&>(kept), "kept");
}

TEST_F(ResultMisuse, ErrorOfAValueAborts) {
  EXPECT_DEATH((void)fw::Result<int>(1).error(), "Result::error\\(\\) called on a value");
}

}  // namespace
