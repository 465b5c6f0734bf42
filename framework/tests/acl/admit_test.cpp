#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

#include "fw/acl.hpp"
#include "fw/remote_pattern.hpp"

namespace fw::acl {
namespace {

Grant local_grant(std::vector<std::string> views, std::vector<std::string> windows = {}) {
  return Grant{std::nullopt, std::move(views), std::move(windows)};
}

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

}  // namespace
}  // namespace fw::acl
