/*
 * Tests admit against tables of allowed and denied grants: a matching denied grant refuses, then
 * an allowed grant must match the page's origin and the view label or, failing that, the window
 * label. Origins are either local or a URL checked against a remote pattern. Every refusal carries
 * one fixed message naming the command. Further cases read one table from several threads and
 * refuse names over 128 bytes, quoting them by whole characters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

#include "fw/acl.hpp"
#include "fw/remote_pattern.hpp"

namespace fw::acl {
namespace {

// With no remote pattern the grant matches local pages only, so "y" from strip on a remote page is
// refused.
Grant local_grant(std::vector<std::string> views, std::vector<std::string> windows = {}) {
  return Grant{std::nullopt, std::move(views), std::move(windows)};
}

// A pattern that fails to parse is reported as a failure of the running test.
Grant remote_grant(const std::string& url, std::vector<std::string> views) {
  auto pattern = parse_remote_capability_url_pattern(url);
  EXPECT_TRUE(pattern.ok()) << url;
  return Grant{std::move(pattern).value(), std::move(views), {}};
}

CommandGrants sample_grants() {
  const std::string site = "https://a.test/*";
  CommandGrants grants;
  grants.allowed["x"] = {remote_grant(site, {"site"})};
  grants.allowed["y"] = {local_grant({"strip"}), remote_grant(site, {"site"})};
  grants.allowed["tab"] = {local_grant({"tab-*"}, {"popup"})};
  // "z" is allowed for both kinds of page, but its denied grant lists only the view "nobody"; it
  // still refuses site on a.test, while local pages pass.
  grants.allowed["z"] = {local_grant({"site"}), remote_grant(site, {"site"})};
  // The denied table looks only at the page, never at the label.
  grants.denied["z"] = {remote_grant(site, {"nobody"})};
  grants.denied["only-denied"] = {local_grant({"site"})};
  return grants;
}

TEST(Admit, DeniedThenAllowedThenContextAndLabel) {
  struct Case {
    std::string key;
    std::string view;
    std::string window;
    Origin origin;
    bool admitted;
  };
  const Origin local = Origin::local_page();
  const Origin a = Origin::remote("https://a.test/page?q#f");
  const std::vector<Case> cases = {
      {"x", "site", "main", a, true},
      {"x", "site", "main", local, false},
      {"x", "site", "main", Origin::remote("https://b.test/"), false},
      {"x", "site", "main", Origin::remote("http://a.test/"), false},
      {"x", "site", "main", Origin::remote("not a url"), false},
      {"x", "site", "main", Origin::remote(""), false},
      {"x", "strip", "main", a, false},
      {"x", "Site", "main", a, false},
      {"x", "site", "site", a, true},
      {"y", "strip", "main", local, true},
      {"y", "site", "main", a, true},
      {"y", "strip", "main", a, false},
      {"y", "site", "main", local, false},
      {"tab", "tab-3", "main", local, true},
      {"tab", "other", "popup", local, true},  // the window label stands in
      {"tab", "other", "popup-2", local, false},
      {"tab", "tab-3", "main", a, false},
      {"z", "site", "main", a, false},  // denied for remote pages
      {"z", "site", "main", local, true},
      {"only-denied", "site", "main", local, false},
      {"X", "site", "main", a, false},
      {"", "site", "main", a, false},
  };
  const auto grants = sample_grants();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " from " + c.view + "/" + c.window + " on " +
                 (c.origin.local ? "local" : c.origin.url));
    const auto status = admit(grants, c.key, c.view, c.window, c.origin);
    EXPECT_EQ(status.ok(), c.admitted);
    if (!status.ok()) {
      // The message quotes the requested key, even when it is empty.
      EXPECT_EQ(status.error().message, "Command " + c.key + " not allowed by ACL");
    }
  }
}

// A local origin is trusted as a built-in page, so none is made by default.
static_assert(!std::is_default_constructible_v<Origin>);

TEST(Admit, EmptyTablesAdmitNothing) {
  const auto status = admit(CommandGrants{}, "set_links", "quorva", "main", Origin::local_page());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message, "Command set_links not allowed by ACL");
}

// Calls arrive on whatever thread delivers them; the table and its patterns are only read.
TEST(Admit, ConcurrentCallsShareOneTable) {
  const auto grants = sample_grants();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread checks a matching and a non-matching origin 200 times, and any wrong answer
    // bumps the shared counter, so one assertion covers all threads.
    threads.emplace_back([&grants, &wrong, t] {
      const auto origin = Origin::remote("https://a.test/" + std::to_string(t));
      const auto elsewhere = Origin::remote("https://b.test/" + std::to_string(t));
      for (int i = 0; i < 200; ++i) {
        if (!admit(grants, "x", "site", "main", origin).ok()) ++wrong;
        if (admit(grants, "x", "site", "main", elsewhere).ok()) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A page may send a name of any length. One longer than 128 bytes is refused, granted or not,
// and its refusal quotes whole characters from its first 64 bytes only.
TEST(Admit, LongNamesAreRefusedAndQuotedByTheirStart) {
  const std::string e_acute = "\xc3\xa9";
  const std::string smile = "\xf0\x9f\x99\x82";
  const auto run = [](std::size_t n, char c) { return std::string(n, c); };
  struct Case {
    std::string what;
    std::string name;
    std::string quote;  // empty: admitted
  };
  // 127 'a' plus é makes 129 bytes, so it is refused. With 63 'e', é takes bytes 63 and 64
  // (counting from zero), so it is cut before é. With 62 'd', é ends exactly at byte 64 and is
  // kept. The smile at bytes 61 to 64 is dropped whole.
  const std::vector<Case> cases = {
      {"128 bytes", run(128, 'a'), ""},
      {"127 bytes and a 2-byte character", run(127, 'a') + e_acute, run(64, 'a') + "\u2026"},
      {"129 bytes", run(129, 'b'), run(64, 'b') + "\u2026"},
      {"a megabyte", run(1 << 20, 'c'), run(64, 'c') + "\u2026"},
      {"a character ending at byte 64", run(62, 'd') + e_acute + run(65, 'd'),
       run(62, 'd') + e_acute + "\u2026"},
      {"a character across byte 64", run(63, 'e') + e_acute + run(64, 'e'),
       run(63, 'e') + "\u2026"},
      {"a 4-byte character across byte 64", run(61, 'f') + smile + run(64, 'f'),
       run(61, 'f') + "\u2026"},
  };
  CommandGrants grants;
  // Every name is granted, so any refusal comes from length alone.
  for (const auto& c : cases) grants.allowed[c.name] = {local_grant({"strip"})};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto status = admit(grants, c.name, "strip", "main", Origin::local_page());
    EXPECT_EQ(status.ok(), c.quote.empty());
    if (!status.ok()) {
      EXPECT_EQ(status.error().message, "Command " + c.quote + " not allowed by ACL");
    }
  }
}

}  // namespace
}  // namespace fw::acl
