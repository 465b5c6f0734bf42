// What the public tables leave out: byte-level input, the state-override entry point used by the
// URL pattern matcher, and the host accessor the navigation policy relies on.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fw/url.hpp"

namespace {

TEST(UrlInput, IllFormedUtf8IsReadAsReplacementCharacter) {
  struct Case {
    std::string input;
    std::string href;
  };
  const Case cases[] = {
      {"https://h/\xFF", "https://h/%EF%BF%BD"},
      {"https://h/?\xC3", "https://h/?%EF%BF%BD"},
      {"https://h/#\xE2\x82", "https://h/#%EF%BF%BD"},
      {"https://h/\xED\xA0\x80", "https://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},  // a surrogate
      {"sc:\xF0\x9F\x98", "sc:%EF%BF%BD"},
  };
  for (const auto& c : cases) {
    const auto url = fw::parse_url(c.input);
    ASSERT_TRUE(url) << c.href;
    EXPECT_EQ(url->href(), c.href);
  }
  // Ill-formed bytes in a host decode to U+FFFD, which no domain may hold.
  EXPECT_FALSE(fw::parse_url("https://a%FFb/"));
  EXPECT_FALSE(fw::parse_url("https://a\xFF" "b/"));
}

TEST(UrlInput, EmbeddedNulIsPartOfTheInput) {
  const auto url = fw::parse_url(std::string("https://h/a\0b", 13));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->pathname(), "/a%00b");
  EXPECT_FALSE(fw::parse_url(std::string("https://h\0st/", 13)));
}

TEST(UrlHost, IsTheSerializedHostOrNothing) {
  struct Case {
    const char* input;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"https://QUORVA.example:8443/app", "quorva.example"},
      {"http://xn--fa-hia.example/", "xn--fa-hia.example"},
      {"http://fa\xC3\x9F.example/", "xn--fa-hia.example"},
      {"http://0x7f.1/", "127.0.0.1"},
      {"http://[0:0::1]/", "[::1]"},
      {"file:///etc/hosts", ""},
      {"file://localhost/x", ""},
      {"mailto:someone@quorva.example", std::nullopt},
      {"tel:+60123", std::nullopt},
      {"data:text/plain,x", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto url = fw::parse_url(c.input);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(fw::url_host(*url), c.host) << c.input;
  }
}

TEST(UrlStateOverride, CanonicalizesOneComponentOfADummyUrl) {
  auto url = fw::parse_url("https://dummy.invalid/");
  ASSERT_TRUE(url);
  EXPECT_TRUE(fw::parse_url_with_state_override("EXAMPLE.com", *url, fw::UrlState::hostname));
  EXPECT_EQ(url->hostname(), "example.com");
  EXPECT_FALSE(fw::parse_url_with_state_override("a b", *url, fw::UrlState::hostname));
  EXPECT_EQ(url->hostname(), "example.com");
  EXPECT_FALSE(fw::parse_url_with_state_override("99999", *url, fw::UrlState::port));
  EXPECT_TRUE(fw::parse_url_with_state_override("443", *url, fw::UrlState::port));
  EXPECT_EQ(url->port(), "");  // the scheme's default

  // A component state given a record without that component starts it empty.
  auto opaque = fw::parse_url("data:");
  ASSERT_TRUE(opaque);
  EXPECT_TRUE(fw::parse_url_with_state_override("a b?c", *opaque, fw::UrlState::query));
  EXPECT_EQ(opaque->search(), "?a%20b?c");
  fw::Url blank;
  blank.m_opaque_path = true;
  EXPECT_TRUE(fw::parse_url_with_state_override("x\x01y  #z", blank, fw::UrlState::opaque_path));
  EXPECT_EQ(blank.pathname(), "x%01y %20");
  EXPECT_EQ(blank.hash(), "#z");
}

// Any state may be asked for; those that need a base fail without one instead of crashing.
TEST(UrlStateOverride, EveryStateCopesWithAnyRecord) {
  const char* const records[] = {"https://u:p@h:1/a/b?q#f", "file:///C:/x", "sc:opaque", "sc://h/p", "sc:/p"};
  const char* const inputs[] = {"", "x", "//h:2/p?q#f", "C|/..", "[::1]:8", "@:/\\?#", "http:"};
  for (int state = 0; state <= static_cast<int>(fw::UrlState::fragment); ++state) {
    for (const char* record : records) {
      for (const char* input : inputs) {
        auto url = fw::parse_url(record);
        ASSERT_TRUE(url);
        fw::parse_url_with_state_override(input, *url, static_cast<fw::UrlState>(state));
        (void)url->href();
        (void)url->origin();
      }
    }
  }
  fw::Url blank;
  EXPECT_FALSE(fw::parse_url_with_state_override("x", blank, fw::UrlState::relative));
  EXPECT_FALSE(fw::parse_url_with_state_override("/x", blank, fw::UrlState::relative_slash));
}

TEST(UrlOrigin, BlobTakesTheOriginOfItsPathOnlyForHttp) {
  struct Case {
    const char* input;
    const char* origin;
  };
  const Case cases[] = {
      {"blob:https://quorva.example:8443/uuid", "https://quorva.example:8443"},
      {"blob:http://quorva.example/uuid", "http://quorva.example"},
      {"blob:ftp://quorva.example/uuid", "null"},
      {"blob:file:///tmp/x", "null"},
      {"blob:blob:https://quorva.example/uuid", "null"},
      {"blob:not a url", "null"},
      {"wss://quorva.example:443/", "wss://quorva.example"},
      {"file:///tmp/x", "null"},
  };
  for (const auto& c : cases) {
    const auto url = fw::parse_url(c.input);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->origin(), c.origin) << c.input;
  }
}

// Navigation checks and page commands parse on worker threads; the IDNA converter is shared.
TEST(UrlThreads, ParsesFromSeveralThreadsAtOnce) {
  const char* const inputs[] = {"https://b\xC3\xBC" "cher.example/a?b#c", "http://fa\xC3\x9F.example/", "https://quorva.example/app"};
  const char* const expected[] = {"https://xn--bcher-kva.example/a?b#c", "http://xn--fa-hia.example/",
                                  "https://quorva.example/app"};
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        for (std::size_t i = 0; i < std::size(inputs); ++i) {
          const auto url = fw::parse_url(inputs[i]);
          if (!url || url->href() != expected[i]) ++mismatches[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
