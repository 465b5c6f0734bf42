/*
 * Tests resolving permission references, either "manifest:name" or a bare name taken from the home
 * manifest, into command keys. A second test turns capabilities into per-command grant lists. The
 * fixture holds a nested default, a named set, a two-manifest cycle and a reference to a missing
 * manifest, so both results and errors can be checked. Grants come one per context, local first
 * and then each remote URL, and every error names the capability at fault.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string_view>

#include "fw/acl.hpp"

namespace fw::acl {
namespace {

// Gives the manifest a default set named "default" that lists the entries in the given order.
Manifest with_default(Manifest manifest, std::vector<std::string> entries) {
  manifest.default_set = PermissionSet{"default", "", std::move(entries)};
  return manifest;
}

// "app" and "a" both have a command x, so a bare entry's home manifest decides which one it is.
PermissionManifests sample_manifests() {
  constexpr std::string_view app_commands[] = {"x"};
  constexpr std::string_view a_commands[] = {"x", "y", "z"};
  constexpr std::string_view b_commands[] = {"q"};
  PermissionManifests manifests;
  const auto add = [&](Manifest manifest) { manifests.emplace(manifest.key, std::move(manifest)); };
  add(command_manifest("app", app_commands));
  auto a = with_default(command_manifest("a", a_commands), {"allow-z", "allow-x"});
  // The set mixes an allow and a deny entry; resolving "a:pair" keeps only a/y.
  a.sets.emplace("pair", PermissionSet{"pair", "", {"allow-y", "deny-z"}});
  add(std::move(a));
  // b's default nests a's default, so its keys start with a/z and a/x; the later a:allow-z adds
  // nothing, and b/q comes last.
  add(with_default(command_manifest("b", b_commands), {"a:default", "allow-q", "a:allow-z"}));
  // loop and loop2 name each other's default, so resolving either one fails.
  add(with_default(Manifest{"loop", {}, {}, {}}, {"loop2:default"}));
  add(with_default(Manifest{"loop2", {}, {}, {}}, {"loop:default"}));
  add(with_default(Manifest{"broken", {}, {}, {}}, {"nowhere:default"}));
  return manifests;
}

TEST(ResolveAllowed, ReferencesExpandInEntryOrderOnce) {
  struct Case {
    std::string reference;
    std::optional<std::vector<std::string>> keys;  // nullopt: an error
  };
  // "app:default" fails because app has no default set, and "A:default" because keys are
  // case-sensitive. A deny reference resolves to no keys rather than to an error.
  const std::vector<Case> cases = {
      {"b:default", std::vector<std::string>{"a/z", "a/x", "b/q"}},
      {"a:default", std::vector<std::string>{"a/z", "a/x"}},
      {"allow-x", std::vector<std::string>{"x"}},
      {"app:allow-x", std::vector<std::string>{"x"}},
      {"a:pair", std::vector<std::string>{"a/y"}},
      {"a:deny-x", std::vector<std::string>{}},
      {"nowhere:default", std::nullopt},
      {"a:allow-nope", std::nullopt},
      {"app:default", std::nullopt},
      {"loop:default", std::nullopt},
      {"broken:default", std::nullopt},
      {"A:default", std::nullopt},
      {"", std::nullopt},
      {":", std::nullopt},
  };
  const auto manifests = sample_manifests();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const auto keys = resolve_allowed(manifests, c.reference);
    ASSERT_EQ(keys.ok(), c.keys.has_value());
    if (keys.ok()) {
      EXPECT_EQ(*keys, *c.keys);
    }
  }
}

TEST(ResolveGrants, EachCommandGetsOneGrantPerContext) {
  // "both" is local and lists two remote URLs, so each command it allows or denies gets three
  // grants. Its repeated a:allow-x adds none. "nowhere" is neither local nor remote, so a/z never
  // appears.
  const std::vector<Capability> capabilities = {
      {"both", {"v-*"}, {"w"}, true, {"https://a.test/*", "https://b.test/*"},
       {"a:allow-x", "a:deny-y", "allow-x", "a:allow-x"}},
      {"later", {"other"}, {}, true, {}, {"allow-x"}},
      {"nowhere", {"v"}, {}, false, {}, {"a:allow-z"}},  // no context: grants nothing
  };
  const auto grants = resolve_grants(sample_manifests(), capabilities);
  ASSERT_TRUE(grants.ok()) << grants.error().message;

  std::vector<std::string> allowed;
  for (const auto& entry : grants->allowed) allowed.push_back(entry.first);
  // A bare allow-x resolves in app's manifest to key x, apart from a/x.
  EXPECT_EQ(allowed, (std::vector<std::string>{"a/x", "x"}));
  ASSERT_EQ(grants->denied.size(), 1u);
  EXPECT_EQ(grants->denied.begin()->first, "a/y");

  std::set<const UrlPattern*> patterns;
  for (const auto* list : {&grants->allowed.at("a/x"), &grants->denied.at("a/y")}) {
    ASSERT_EQ(list->size(), 3u);
    EXPECT_FALSE((*list)[0].remote.has_value());
    ASSERT_TRUE((*list)[1].remote.has_value());
    ASSERT_TRUE((*list)[2].remote.has_value());
    EXPECT_EQ((*list)[1].remote->text, "https://a.test/*");
    EXPECT_EQ((*list)[2].remote->text, "https://b.test/*");
    for (const auto& grant : *list) {
      EXPECT_EQ(grant.view_globs, std::vector<std::string>{"v-*"});
      EXPECT_EQ(grant.window_globs, std::vector<std::string>{"w"});
      if (grant.remote) patterns.insert(grant.remote->pattern.get());
    }
  }
  // Four distinct pattern objects across the two lists show no two remote grants share a parse.
  EXPECT_EQ(patterns.size(), 4u);  // no two remote grants share a parse

  // A second capability granting the same command adds its grant after the first one's.
  const auto& bare = grants->allowed.at("x");
  // Three grants come from "both", then the one from "later".
  ASSERT_EQ(bare.size(), 4u);
  EXPECT_EQ(bare[3].view_globs, std::vector<std::string>{"other"});
}

TEST(ResolveGrants, BadCapabilitiesFailNamingTheCapability) {
  // Each capability fails for its own reason: an unknown permission, a reference cycle, and a
  // remote URL that does not parse as a pattern.
  const std::vector<Capability> cases = {
      {"unknown", {"v"}, {}, true, {}, {"a:allow-nope"}},
      {"cycle", {"v"}, {}, true, {}, {"loop:default"}},
      {"pattern", {"v"}, {}, false, {"https://a.test/(unclosed"}, {"allow-x"}},
  };
  const auto manifests = sample_manifests();
  for (const auto& capability : cases) {
    const auto grants = resolve_grants(manifests, std::vector<Capability>{capability});
    ASSERT_FALSE(grants.ok()) << capability.identifier;
    EXPECT_NE(grants.error().message.find(capability.identifier), std::string::npos)
        << grants.error().message;
  }
}

}  // namespace
}  // namespace fw::acl
