#include "fw/remote_pattern.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"
#include "fw/url_pattern.hpp"

namespace {

using fw::acl::parse_remote_capability_url_pattern;

constexpr const char* k_origin = "https://quorva.example/*";

TEST(RemotePattern, KeepsTextAndDefaultsTheComponents) {
  const auto parsed = parse_remote_capability_url_pattern(k_origin);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  EXPECT_EQ(parsed->text, k_origin);
  const fw::UrlPattern& p = *parsed->pattern;
  EXPECT_EQ(p.protocol(), "https");
  EXPECT_EQ(p.username(), "*");
  EXPECT_EQ(p.password(), "*");
  EXPECT_EQ(p.hostname(), "quorva.example");
  EXPECT_EQ(p.port(), "");
  EXPECT_EQ(p.pathname(), "/*");
  EXPECT_EQ(p.search(), "*");
  EXPECT_EQ(p.hash(), "*");
}

struct UrlCase {
  const char* url;
  bool accepted;
};

class ServiceOrigin : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ServiceOrigin, AdmitsOnlyTheServiceOverHttpsOnTheDefaultPort) {
  const auto parsed = parse_remote_capability_url_pattern(k_origin);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->pattern->test(GetParam().url), GetParam().accepted) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServiceOrigin,
    ::testing::Values(
        UrlCase{"https://quorva.example/", true}, UrlCase{"https://quorva.example", true},
        UrlCase{"https://quorva.example/app?app=mac&appv=1.0.1", true},
        UrlCase{"https://quorva.example/inbox/42?tab=all#top", true},
        UrlCase{"https://quorva.example/#only-a-fragment", true},
        UrlCase{"https://quorva.example:443/app", true},
        UrlCase{"HTTPS://QUORVA.EXAMPLE/app", true}, UrlCase{"http://quorva.example/", false},
        UrlCase{"http://quorva.example/app?app=mac", false},
        UrlCase{"https://www.quorva.example/", false}, UrlCase{"https://other.example/", false},
        UrlCase{"https://quorva.example.evil.test/", false},
        UrlCase{"https://notquorva.example/", false},
        UrlCase{"https://quorva.example:8443/", false},
        UrlCase{"https://quorva.example:80/", false}, UrlCase{"wss://quorva.example/", false},
        UrlCase{"quorva://localhost/index.html", false}, UrlCase{"not a url", false}),
    fw_test::NameFrom<&UrlCase::url>{});

struct WideningCase {
  const char* text;
  const char* pathname;
  const char* url;
  bool accepted;
};

class Widening : public ::testing::TestWithParam<WideningCase> {};

TEST_P(Widening, OpenTextsAcceptEveryPathQueryAndFragment) {
  const auto& c = GetParam();
  const auto parsed = parse_remote_capability_url_pattern(c.text);
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  EXPECT_EQ(parsed->pattern->pathname(), c.pathname);
  EXPECT_EQ(parsed->pattern->search(), "*");
  EXPECT_EQ(parsed->pattern->hash(), "*");
  EXPECT_EQ(parsed->pattern->test(c.url), c.accepted) << c.text << " vs " << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Widening,
    ::testing::Values(
        WideningCase{"https://quorva.example", "*", "https://quorva.example/a/b?q=1#f", true},
        WideningCase{"https://quorva.example/", "*", "https://quorva.example/a/b?q=1#f", true},
        WideningCase{"https://quorva.example/?#", "*", "https://quorva.example/x?y#z", true},
        WideningCase{"https://quorva.example/app?#", "/app", "https://quorva.example/app?y#z",
                     true},
        WideningCase{"https://quorva.example/app?#", "/app", "https://quorva.example/other", false},
        WideningCase{"https://quorva.example/app/*", "/app/*", "https://quorva.example/app/x?q#f",
                     true},
        WideningCase{"https://quorva.example/app/*", "/app/*", "https://quorva.example/apps",
                     false},
        WideningCase{"https://quorva.example", "*", "https://quorva.example:8443/", false}),
    (fw_test::NameFrom<&WideningCase::text, &WideningCase::url>{}));

TEST(RemotePattern, RefusesTextsThatAreNotPatterns) {
  // A text without a scheme would otherwise admit every scheme and host.
  for (const char* text : {"/*", "quorva.example/*", "https://quorva.example/(",
                           "https://quorva.example/:a/:a", "https://quorva example/"}) {
    EXPECT_FALSE(parse_remote_capability_url_pattern(text).ok()) << text;
  }
}

}  // namespace
