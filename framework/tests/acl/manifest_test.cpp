/*
 * Tests command_manifest, which gives each command one allow and one deny permission, with
 * underscores turned into dashes and no sets. command_key leaves the app manifest's own commands
 * bare and prefixes any other command with its manifest key and a slash. Every framework
 * manifest's default set must resolve.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "fw/acl.hpp"

namespace fw::acl {
namespace {

TEST(CommandManifest, OneAllowDenyPairPerCommandUnderDashedNames) {
  constexpr std::string_view commands[] = {"set_unread", "notify", "a_b_c"};
  const auto manifest = command_manifest("app", commands);
  EXPECT_EQ(manifest.key, "app");
  EXPECT_FALSE(manifest.default_set.has_value());
  EXPECT_TRUE(manifest.sets.empty());
  std::vector<std::string> ids;
  for (const auto& entry : manifest.permissions) ids.push_back(entry.first);
  // Ids come back sorted, so all allow- entries come before deny- ones whatever the order of the
  // input.
  EXPECT_EQ(ids, (std::vector<std::string>{"allow-a-b-c", "allow-notify", "allow-set-unread",
                                           "deny-a-b-c", "deny-notify", "deny-set-unread"}));
  const auto& allow = manifest.permissions.at("allow-set-unread");
  EXPECT_EQ(allow.allowed_commands, std::vector<std::string>{"set_unread"});
  EXPECT_TRUE(allow.denied_commands.empty());
  const auto& deny = manifest.permissions.at("deny-set-unread");
  EXPECT_TRUE(deny.allowed_commands.empty());
  EXPECT_EQ(deny.denied_commands, std::vector<std::string>{"set_unread"});
}

TEST(CommandKey, OwnCommandsBareOthersQualified) {
  EXPECT_EQ(command_key("app", "set_links"), "set_links");
  EXPECT_EQ(command_key("fw.window", "inner_size"), "fw.window/inner_size");
  EXPECT_EQ(command_key("notifications", "notify"), "notifications/notify");
  // Only the exact key "app" is bare; a key that merely starts with it is still qualified.
  EXPECT_EQ(command_key("application", "notify"), "application/notify");
}

TEST(FrameworkManifests, EveryDefaultSetEntryResolves) {
  const auto manifests = framework_manifests();
  // The framework's manifests exclude the app's own, so each one checked here must carry a default
  // set.
  EXPECT_FALSE(manifests.contains(std::string(app_manifest_key)));
  for (const auto& [key, manifest] : manifests) {
    ASSERT_TRUE(manifest.default_set.has_value()) << key;
    const auto keys = resolve_allowed(manifests, key + ":default");
    EXPECT_TRUE(keys.ok()) << key << ": " << keys.error().message;
  }
}

}  // namespace
}  // namespace fw::acl
