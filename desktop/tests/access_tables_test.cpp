#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/state.hpp"
#include "app_fixture.hpp"
#include "config/access_tables.hpp"
#include "config/capabilities.hpp"
#include "fw/acl.hpp"
#include "fw/assets.hpp"
#include "fw/url_pattern.hpp"

namespace quorvane {
namespace {

using fw::acl::Origin;

const std::string host = QUORVANE_SERVICE_HOST;

std::size_t count_with_prefix(const std::vector<std::string>& keys, const std::string& prefix) {
  return static_cast<std::size_t>(std::count_if(keys.begin(), keys.end(), [&](const auto& key) {
    return key.starts_with(prefix);
  }));
}

std::vector<std::string> keys_of(const fw::acl::GrantTable& table) {
  std::vector<std::string> keys;
  for (const auto& entry : table) keys.push_back(entry.first);
  return keys;
}

TEST(PermissionManifests, KeysAndSizesOfAllFourteen) {
  struct Row {
    std::string key;
    std::size_t permissions;
    std::size_t commands;
    std::size_t default_entries;  // 0: no default set
  };
  const std::vector<Row> rows = {
      {"app", 12, 6, 0},           {"autostart", 6, 3, 3},     {"fw", 0, 0, 9},
      {"fw.application", 36, 18, 8}, {"fw.event", 8, 4, 4},   {"fw.image", 10, 5, 5},
      {"fw.menu", 44, 22, 22},     {"fw.path", 18, 9, 9},     {"fw.resources", 2, 1, 1},
      {"fw.tray", 32, 16, 16},     {"fw.webview", 36, 18, 4}, {"fw.window", 158, 79, 28},
      {"notifications", 34, 17, 17}, {"opener", 7, 3, 3},
  };
  const auto manifests = build_permission_manifests();
  ASSERT_EQ(manifests.size(), rows.size());
  auto manifest = manifests.begin();
  std::size_t total = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(manifest->first, row.key);  // map order is the table's order
    EXPECT_EQ(manifest->second.key, row.key);
    EXPECT_EQ(manifest->second.permissions.size(), row.permissions);
    std::set<std::string> commands;
    for (const auto& [id, permission] : manifest->second.permissions) {
      commands.insert(permission.allowed_commands.begin(), permission.allowed_commands.end());
      commands.insert(permission.denied_commands.begin(), permission.denied_commands.end());
    }
    EXPECT_EQ(commands.size(), row.commands);
    const auto& set = manifest->second.default_set;
    EXPECT_EQ(set.has_value(), row.default_entries > 0);
    if (set) {
      EXPECT_EQ(set->identifier, "default");
      EXPECT_EQ(set->description, "");
      EXPECT_EQ(set->permissions.size(), row.default_entries);
    }
    EXPECT_TRUE(manifest->second.sets.empty());
    total += manifest->second.permissions.size();
    ++manifest;
  }
  EXPECT_EQ(total, 403u);
}

TEST(PermissionManifests, EveryPermissionButOneNamesOneCommandByTheNamingRule) {
  for (const auto& [key, manifest] : build_permission_manifests()) {
    for (const auto& [id, permission] : manifest.permissions) {
      SCOPED_TRACE(key + ":" + id);
      EXPECT_EQ(permission.identifier, id);
      EXPECT_FALSE(permission.deny_scope.has_value());
      if (key == "opener" && id == "allow-default-urls") continue;
      EXPECT_FALSE(permission.allow_scope.has_value());
      const bool allow = id.starts_with("allow-");
      ASSERT_TRUE(allow || id.starts_with("deny-"));
      const auto& named = allow ? permission.allowed_commands : permission.denied_commands;
      const auto& other = allow ? permission.denied_commands : permission.allowed_commands;
      ASSERT_EQ(named.size(), 1u);
      EXPECT_TRUE(other.empty());
      std::string suffix = named[0];
      std::replace(suffix.begin(), suffix.end(), '_', '-');
      EXPECT_EQ(id, (allow ? "allow-" : "deny-") + suffix);
      // Both halves of every pair exist.
      const std::string twin = (allow ? "deny-" : "allow-") + suffix;
      EXPECT_TRUE(manifest.permissions.contains(twin));
    }
  }
}

TEST(PermissionManifests, OpenerDefaultUrlsIsScopeOnly) {
  const auto manifests = build_permission_manifests();
  const auto& opener = manifests.at("opener");
  const auto& permission = opener.permissions.at("allow-default-urls");
  EXPECT_TRUE(permission.allowed_commands.empty());
  EXPECT_TRUE(permission.denied_commands.empty());
  EXPECT_FALSE(permission.deny_scope.has_value());
  ASSERT_TRUE(permission.allow_scope.has_value());
  const std::vector<fw::acl::ScopeEntry> expected = {
      {{{"url", "mailto:*"}}}, {{{"url", "tel:*"}}}, {{{"url", "http://*"}}},
      {{{"url", "https://*"}}}};
  EXPECT_EQ(*permission.allow_scope, expected);
  EXPECT_EQ(opener.default_set->permissions,
            (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir",
                                      "allow-default-urls"}));
}

TEST(PermissionManifests, GeneralDefaultSetGivesNinetySevenCommands) {
  const auto manifests = build_permission_manifests();
  const auto& general = manifests.at("fw");
  EXPECT_EQ(general.default_set->permissions,
            (std::vector<std::string>{"fw.path:default", "fw.event:default", "fw.window:default",
                                      "fw.webview:default", "fw.application:default",
                                      "fw.image:default", "fw.resources:default",
                                      "fw.menu:default", "fw.tray:default"}));
  const auto keys = fw::acl::resolve_allowed(manifests, "fw:default");
  ASSERT_TRUE(keys.ok()) << keys.error().message;
  EXPECT_EQ(keys->size(), 97u);
  const std::map<std::string, std::size_t> per_facility = {
      {"fw.path/", 9},        {"fw.event/", 4}, {"fw.window/", 28}, {"fw.webview/", 4},
      {"fw.application/", 8}, {"fw.image/", 5}, {"fw.resources/", 1}, {"fw.menu/", 22},
      {"fw.tray/", 16}};
  for (const auto& [prefix, count] : per_facility) {
    EXPECT_EQ(count_with_prefix(*keys, prefix), count) << prefix;
  }
  // The facilities come in the set's order; the first is a path command.
  EXPECT_EQ(keys->front(), "fw.path/resolve_directory");
  // The framework's own version query sits between these two in the application facility.
  const auto& app_permissions = manifests.at("fw.application").permissions;
  auto it = app_permissions.find("allow-supports-multiple-windows");
  ASSERT_NE(it, app_permissions.end());
  EXPECT_EQ((++it)->second.allowed_commands, std::vector<std::string>{"toolkit_version"});
  EXPECT_EQ((++it)->first, "allow-version");
}

TEST(PermissionManifests, SharedIdentifiersStayApartPerManifest) {
  const auto manifests = build_permission_manifests();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"allow-notify", "notify"},
      {"app:allow-notify", "notify"},
      {"notifications:allow-notify", "notifications/notify"},
      {"fw.tray:allow-set-icon", "fw.tray/set_icon"},
      {"fw.window:allow-set-icon", "fw.window/set_icon"},
      {"fw.menu:allow-set-icon", "fw.menu/set_icon"},
      {"fw.resources:allow-close", "fw.resources/close"},
      {"fw.window:allow-close", "fw.window/close"},
      {"notifications:allow-register-listener", "notifications/register_listener"},
      {"fw.application:allow-register-listener", "fw.application/register_listener"},
  };
  for (const auto& [reference, key] : cases) {
    const auto keys = fw::acl::resolve_allowed(manifests, reference);
    ASSERT_TRUE(keys.ok()) << reference;
    EXPECT_EQ(*keys, std::vector<std::string>{key}) << reference;
  }
  EXPECT_FALSE(manifests.at("app").default_set.has_value());
  EXPECT_FALSE(fw::acl::resolve_allowed(manifests, "app:default").ok());
}

TEST(CommandGrants, OneHundredTwentyKeysOneGrantEach) {
  const auto grants = build_command_grants();
  EXPECT_TRUE(grants.denied.empty());
  const auto keys = keys_of(grants.allowed);
  EXPECT_EQ(keys.size(), 120u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  const std::map<std::string, std::size_t> per_source = {
      {"fw.path/", 9},        {"fw.event/", 4}, {"fw.window/", 28},   {"fw.webview/", 4},
      {"fw.application/", 8}, {"fw.image/", 5}, {"fw.resources/", 1}, {"fw.menu/", 22},
      {"fw.tray/", 16},       {"notifications/", 17}, {"autostart/", 0}, {"opener/", 0}};
  for (const auto& [prefix, count] : per_source) {
    EXPECT_EQ(count_with_prefix(keys, prefix), count) << prefix;
  }
  std::set<const fw::UrlPattern*> patterns;
  std::size_t remote = 0;
  for (const auto& [key, list] : grants.allowed) {
    SCOPED_TRACE(key);
    ASSERT_EQ(list.size(), 1u);
    const auto& grant = list.front();
    EXPECT_TRUE(grant.window_globs.empty());
    if (key == "open_link" || key == "rail_action") {
      EXPECT_FALSE(grant.remote.has_value());
      EXPECT_EQ(grant.view_globs, std::vector<std::string>{"rail"});
      continue;
    }
    ASSERT_TRUE(grant.remote.has_value());
    ASSERT_TRUE(grant.remote->pattern);
    EXPECT_EQ(grant.remote->text, "https://" + host + "/*");
    EXPECT_EQ(grant.view_globs, std::vector<std::string>{"quorva"});
    patterns.insert(grant.remote->pattern.get());
    ++remote;
  }
  EXPECT_EQ(remote, 118u);
  EXPECT_EQ(patterns.size(), 118u);  // each remote grant keeps its own parse
  EXPECT_EQ(grants, build_command_grants());
}

// Which commands a (view, page) pair may call; everything else is refused with the ACL text.
enum class Allowed { nothing, site, strip };

TEST(Admission, ViewsPagesAndCommands) {
  const std::vector<std::string> site_commands = {
      "notify", "print_page", "set_links", "set_unread", "fw.window/inner_size",
      "fw.webview/get_all_webviews", "notifications/notify",
      "notifications/is_permission_granted", "notifications/request_permission"};
  const std::vector<std::string> strip_commands = {"open_link", "rail_action"};
  const std::vector<std::string> never = {
      "fw.window/set_title", "fw.window/show", "fw.window/start_dragging", "fw.webview/print",
      "fw.webview/set_webview_zoom", "autostart/enable", "opener/open_url", "Set_links",
      "set_links ", "fw.window/Inner_size", "window/inner_size", ""};
  std::vector<std::string> commands = site_commands;
  commands.insert(commands.end(), strip_commands.begin(), strip_commands.end());
  commands.insert(commands.end(), never.begin(), never.end());

  const Origin local = Origin::local_page();
  const auto https = [](const std::string& rest) { return Origin::remote("https://" + rest); };
  struct Row {
    std::string view;
    Origin origin;
    Allowed allowed;
  };
  const std::vector<Row> rows = {
      {"quorva", https(host + "/"), Allowed::site},
      {"quorva", https(host + "/app?app=1&appv=1.0.1"), Allowed::site},
      {"quorva", https(host + "/notes/7/edit?x=1#top"), Allowed::site},
      {"quorva", https(host + "#frag"), Allowed::site},
      {"quorva", https(host + ":443/app"), Allowed::site},  // the default port, written out
      {"quorva", https(host + ":8443/app"), Allowed::nothing},
      {"quorva", Origin::remote("http://" + host + "/app"), Allowed::nothing},
      {"quorva", https("www." + host + "/app"), Allowed::nothing},
      {"quorva", https("other.example/app"), Allowed::nothing},
      {"quorva", https(host + ".attacker.test/"), Allowed::nothing},
      {"quorva", https(host + "@other.example/"), Allowed::nothing},  // the host is other.example
      {"quorva", https("someone@" + host + "/app"), Allowed::site},
      {"quorva", local, Allowed::nothing},  // the strip page loaded into the site view
      {"rail", local, Allowed::strip},
      {"rail", https(host + "/app"), Allowed::nothing},
      {"rail", Origin::remote("http://" + host + "/"), Allowed::nothing},
      {"bm-42", local, Allowed::nothing},
      {"bm-42", https(host + "/app"), Allowed::nothing},
      {"bm-42", https("other.example/"), Allowed::nothing},
      {"", local, Allowed::nothing},
      {"", https(host + "/app"), Allowed::nothing},
      {"Quorva", https(host + "/app"), Allowed::nothing},
      {"rail-2", local, Allowed::nothing},
  };

  const auto grants = build_command_grants();
  for (const auto& row : rows) {
    const auto& admitted = row.allowed == Allowed::site    ? site_commands
                           : row.allowed == Allowed::strip ? strip_commands
                                                           : std::vector<std::string>{};
    for (const auto& command : commands) {
      SCOPED_TRACE("view '" + row.view + "' page '" +
                   (row.origin.local ? std::string("local") : row.origin.url) + "' command '" +
                   command + "'");
      const auto status = fw::acl::admit(grants, command, row.view, "main", row.origin);
      const bool expected = std::find(admitted.begin(), admitted.end(), command) != admitted.end();
      EXPECT_EQ(status.ok(), expected);
      if (!status.ok()) {
        EXPECT_EQ(status.error().message, "Command " + command + " not allowed by ACL");
      }
    }
  }
}

// Through the running app's bridge: the page at the moment of the call decides, and a refused
// call never reaches the command's handler.
class AccessThroughBridge : public testing::AppTest {};

TEST_F(AccessThroughBridge, RefusedCallsNeverReachTheHandler) {
  ASSERT_TRUE(start().ok());
  const fw::Json args = {{"title", "Baharu"}, {"body", ""}};
  const auto call = [&](const std::string& view, const std::string& page) {
    auto answer = platform().call(view, "notify", args, page).get();
    platform().flush();
    return answer;
  };
  struct Step {
    std::string view;
    std::string page;
    bool admitted;
  };
  const std::vector<Step> steps = {
      {"quorva", "http://" + host + "/app", false},
      {"quorva", "https://" + host + "/app", true},
      {"quorva", "https://www." + host + "/app", false},
      {"quorva", fw::asset_url("index.html"), false},
      {"quorva", "https://" + host + "/inbox?page=2", true},
      {"rail", fw::asset_url("index.html"), false},
      {"rail", "https://" + host + "/app", false},
  };
  std::size_t shown = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.view + " on " + step.page);
    const auto answer = call(step.view, step.page);
    EXPECT_EQ(answer.ok(), step.admitted);
    if (!answer.ok()) {
      EXPECT_EQ(answer.error().message, "Command notify not allowed by ACL");
    }
    shown += step.admitted ? 1 : 0;
    EXPECT_EQ(platform().notifications().size(), shown);
  }
}

// The JSON files are the readable form of the built-in capabilities; they must not drift apart.
fw::acl::Capability capability_from_json(const std::string& file) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/desktop/capabilities/" + file);
  const auto json = nlohmann::json::parse(in);
  fw::acl::Capability capability;
  capability.identifier = json.at("identifier").get<std::string>();
  capability.view_globs = json.at("views").get<std::vector<std::string>>();
  capability.window_globs = json.at("windows").get<std::vector<std::string>>();
  capability.local = json.at("local").get<bool>();
  for (auto url : json.at("remote").get<std::vector<std::string>>()) {
    const std::string marker = "@SERVICE_HOST@";
    if (const auto at = url.find(marker); at != std::string::npos) url.replace(at, marker.size(), host);
    capability.remote_urls.push_back(url);
  }
  capability.permissions = json.at("permissions").get<std::vector<std::string>>();
  return capability;
}

TEST(Capabilities, BuiltInDefinitionsMatchTheFilesAndTheViewLabels) {
  const auto capabilities = app_capabilities();
  ASSERT_EQ(capabilities.size(), 2u);
  EXPECT_EQ(capabilities[0], capability_from_json("main.json"));
  EXPECT_EQ(capabilities[1], capability_from_json("rail.json"));
  EXPECT_EQ(capabilities[0].view_globs, std::vector<std::string>{kSiteView});
  EXPECT_EQ(capabilities[1].view_globs, std::vector<std::string>{kRailView});
  EXPECT_EQ(remote_origin_pattern(), "https://" + host + "/*");
}

}  // namespace
}  // namespace quorvane
