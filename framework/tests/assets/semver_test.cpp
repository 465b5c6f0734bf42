/*
 * Tests parse_version and format_version on semantic version text: three dot-separated unsigned
 * numbers, then an optional pre-release after '-' and optional build metadata after '+'. Valid
 * text must format back to the same bytes, and every malformed input must fail with a message
 * containing "invalid version".
 */
#include <gtest/gtest.h>

#include "fw/semver.hpp"

namespace fw {
namespace {

TEST(Semver, ParsesTheParts) {
  const auto v = parse_version("1.0.1");
  ASSERT_TRUE(v) << v.error().message;
  EXPECT_EQ(*v, (Version{1, 0, 1, "", ""}));

  const auto full = parse_version("10.20.30-rc.1+build.7");
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, (Version{10, 20, 30, "rc.1", "build.7"}));

  // 18446744073709551615 is the largest unsigned 64-bit value. One more is rejected below, so each
  // numeric part must fit in 64 bits without wrapping.
  const auto max = parse_version("18446744073709551615.0.0");
  ASSERT_TRUE(max);
  EXPECT_EQ(max->major, 18446744073709551615ULL);
}

TEST(Semver, ValidTextRoundTrips) {
  for (const char* text :
       {"0.0.0", "1.0.1", "1.2.3", "10.20.30", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0.3.7",
        "1.0.0-x.7.z.92", "1.0.0-x-y-z.--", "1.0.0-alpha-a.b-c", "1.0.0+20130313144700", "1.0.0+001",
        "1.0.0-beta+exp.sha.5114f85", "1.0.0+21AF26D3----117B344092BD", "2.0.0-rc.1+build.123",
        "1.0.0-0A.is.legal", "18446744073709551615.18446744073709551615.18446744073709551615"}) {
    const auto v = parse_version(text);
    ASSERT_TRUE(v) << text;
    // Formatting reproduces the input exactly, so leading zeros in build metadata such as "001"
    // survive.
    EXPECT_EQ(format_version(*v), text);
  }
}

TEST(Semver, RejectsMalformedText) {
  // Numeric parts and purely numeric pre-release identifiers may not carry leading zeros, while
  // "0A" passes as alphanumeric. Empty identifiers, '_', non-ASCII text, a 'v' prefix and
  // surrounding whitespace are all refused.
  for (const char* text :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3+", "1.2.3-+",
        "1.2.3-01", "1.2.3-a..b", "1.2.3-a.", "1.2.3-.a", "1.2.3-a_b", "1.2.3+a..b", "1.2.3+a+b",
        "1.2.3+é", "v1.2.3", " 1.2.3", "1.2.3 ", "1.2.-3", "1.2.+3", "-1.2.3", "+1.2.3", "1..3", ".1.2.3",
        "1.2.3.", "a.b.c", "18446744073709551616.0.0", "1.2.3\n"}) {
    const auto v = parse_version(text);
    EXPECT_FALSE(v) << '"' << text << '"';
    if (!v) {
      EXPECT_NE(v.error().message.find("invalid version"), std::string::npos);
    }
  }
}

TEST(Semver, FormatsEmptyPartsWithoutSeparators) {
  EXPECT_EQ(format_version(Version{1, 2, 3, "", ""}), "1.2.3");
  EXPECT_EQ(format_version(Version{1, 2, 3, "", "b"}), "1.2.3+b");
  EXPECT_EQ(format_version(Version{1, 2, 3, "a", ""}), "1.2.3-a");
}

}  // namespace
}  // namespace fw
