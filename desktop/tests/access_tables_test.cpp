/*
 * Checks the access-control data the app builds against hand-written golden tables: the permission
 * manifests, the command grants derived from them, the capabilities in force, and the admit
 * decisions for each view and page. Manifests are compared entry by entry and then resolved
 * through `fw::acl::resolve_allowed`, which follows "key:default" references across manifests.
 * Grants are compared by key, then fed to `fw::acl::admit` across a matrix of views, origins and
 * commands. A fixture-based test repeats part of that matrix through the running app's bridge, so
 * admission is checked where page calls really arrive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/names.hpp"
#include "app/state.hpp"
#include "app_fixture.hpp"
#include "config/access_tables.hpp"
#include "config/build_config.hpp"
#include "config/capabilities.hpp"
#include "fw/acl.hpp"
#include "fw/assets.hpp"
#include "fw/url_pattern.hpp"

namespace quorvane {
namespace {

using fw::acl::Origin;
using Names = std::vector<std::string>;

// Comes from a build-time macro, so every expected remote URL and origin below follows whichever
// service host this build targets.
const std::string host = QUORVANE_SERVICE_HOST;

// Every manifest as the tables of the permission manifests give it: its commands in byte order
// and its default set in its own order.
struct ManifestRow {
  // The manifest's key, which is also its key in the built map; a nested reference names it, as in
  // "fw.path:default".
  std::string key;
  // Command names with underscores; each yields an "allow-" and a "deny-" identifier with hyphens,
  // so "open_link" gives "allow-open-link" and "deny-open-link".
  Names commands;
  // Absent when the manifest has no default set, as for "app"; otherwise compared as an ordered
  // vector, so both order and content must match.
  std::optional<Names> default_set;
};

// Rows are in byte order of key, the order a `std::map` walks them, because the first test steps
// through the built map and this table side by side.
const std::vector<ManifestRow>& golden_manifests() {
  static const std::vector<ManifestRow> rows = {
      {"app",
       {"notify", "open_link", "print_page", "rail_action", "set_links", "set_unread"},
       std::nullopt},
      {"autostart",
       {"disable", "enable", "is_enabled"},
       Names{"allow-enable", "allow-disable", "allow-is-enabled"}},
      {"fw",
       {},
       Names{"fw.path:default", "fw.event:default", "fw.window:default", "fw.webview:default",
             "fw.application:default", "fw.image:default", "fw.resources:default",
             "fw.menu:default", "fw.tray:default"}},
      {"fw.application",
       {"app_hide", "app_show", "bundle_type", "default_window_icon", "exit",
        "fetch_data_store_identifiers", "fetch_profile_identifiers", "identifier", "name",
        "register_listener", "remove_data_store", "remove_listener", "remove_profile",
        "set_app_theme", "set_dock_visibility", "supports_multiple_windows", "toolkit_version",
        "version"},
       Names{"allow-version", "allow-name", "allow-toolkit-version", "allow-identifier",
             "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
             "allow-supports-multiple-windows"}},
      {"fw.event",
       {"emit", "emit_to", "listen", "unlisten"},
       Names{"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
      {"fw.image",
       {"from_bytes", "from_path", "new", "rgba", "size"},
       Names{"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
      {"fw.menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
        "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
        "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
        "set_checked", "set_enabled", "set_icon", "set_text", "text"},
       Names{"allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove",
             "allow-remove-at", "allow-items", "allow-get", "allow-popup",
             "allow-create-default", "allow-set-as-app-menu", "allow-set-as-window-menu",
             "allow-text", "allow-set-text", "allow-is-enabled", "allow-set-enabled",
             "allow-set-accelerator", "allow-set-as-windows-menu-for-nsapp",
             "allow-set-as-help-menu-for-nsapp", "allow-is-checked", "allow-set-checked",
             "allow-set-icon"}},
      {"fw.path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory", "resolve_external_bin"},
       Names{"allow-resolve-directory", "allow-resolve-external-bin", "allow-resolve",
             "allow-normalize", "allow-join", "allow-dirname", "allow-extname", "allow-basename",
             "allow-is-absolute"}},
      {"fw.resources",
       {"close"},
       Names{"allow-close"}},
      {"fw.tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_templated", "set_icon_with_as_template", "set_menu", "set_native_icon",
        "set_show_menu_on_left_click", "set_show_menu_on_right_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible", "show_menu"},
       Names{"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon",
             "allow-set-menu", "allow-set-tooltip", "allow-set-title", "allow-set-visible",
             "allow-set-temp-dir-path", "allow-set-icon-templated", "allow-set-native-icon",
             "allow-set-show-menu-on-left-click", "allow-set-show-menu-on-right-click",
             "allow-show-menu", "allow-set-icon-as-template", "allow-set-icon-with-as-template"}},
      {"fw.webview",
       {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
        "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
        "set_webview_background_color", "set_webview_focus", "set_webview_position",
        "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide",
        "webview_position", "webview_show", "webview_size"},
       Names{"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
             "allow-internal-toggle-devtools"}},
      {"fw.window",
       {"activity_name", "available_monitors", "center", "close", "create", "current_monitor",
        "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
        "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
        "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize", "minimize",
        "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
        "request_user_attention", "scale_factor", "scene_identifier", "set_always_on_bottom",
        "set_always_on_top", "set_background_color", "set_badge_count", "set_badge_label",
        "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon",
        "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects",
        "set_enabled", "set_focus", "set_focusable", "set_fullscreen",
        "set_fullscreen_on_monitor", "set_icon", "set_ignore_cursor_events", "set_max_size",
        "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position",
        "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size",
        "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
        "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
        "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize"},
       Names{"allow-get-all-windows", "allow-scale-factor", "allow-inner-position",
             "allow-outer-position", "allow-inner-size", "allow-outer-size",
             "allow-is-fullscreen", "allow-is-minimized", "allow-is-maximized",
             "allow-is-focused", "allow-is-decorated", "allow-is-resizable",
             "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable",
             "allow-is-visible", "allow-is-enabled", "allow-title", "allow-current-monitor",
             "allow-primary-monitor", "allow-monitor-from-point", "allow-available-monitors",
             "allow-cursor-position", "allow-theme", "allow-is-always-on-top",
             "allow-activity-name", "allow-scene-identifier", "allow-internal-toggle-maximize"}},
      {"notifications",
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
        "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
        "register_action_types", "register_listener", "remove_active", "remove_listener",
        "request_permission", "show"},
       Names{"allow-is-permission-granted", "allow-request-permission", "allow-notify",
             "allow-register-action-types", "allow-register-listener", "allow-remove-listener",
             "allow-cancel", "allow-get-pending", "allow-remove-active", "allow-get-active",
             "allow-check-permissions", "allow-show", "allow-batch", "allow-list-channels",
             "allow-delete-channel", "allow-create-channel", "allow-permission-state"}},
      {"opener",
       {"open_path", "open_url", "reveal_item_in_dir"},
       Names{"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}},
  };
  // The table is a function-local static built on the first call, so every test shares one copy.
  return rows;
}

// The granted commands, each source's in byte order, and who may call them: the site view on the
// service's https pages, or the strip on its built-in page.
enum class Context { site, strip };
// One source of grants for one context; together the rows give 120 keys, 2 for the strip and 118
// for the site.
struct GrantRow {
  std::string prefix;  // empty for the application's own commands
  // Decides which view glob and origin the built grant must carry in the grants test.
  Context context;
  // Joined to `prefix` to form the grant key, so "fw.window/" with "title" gives
  // "fw.window/title", while "notify" with the empty prefix stays "notify".
  Names commands;
};

const std::vector<GrantRow>& golden_grants() {
  static const std::vector<GrantRow> rows = {
      {"", Context::strip,
       {"open_link", "rail_action"}},
      {"", Context::site,
       {"notify", "print_page", "set_links", "set_unread"}},
      {"fw.application/", Context::site,
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "toolkit_version", "version"}},
      {"fw.event/", Context::site,
       {"emit", "emit_to", "listen", "unlisten"}},
      {"fw.image/", Context::site,
       {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"fw.menu/", Context::site,
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
        "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
        "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
        "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
      {"notifications/", Context::site,
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
        "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
        "register_action_types", "register_listener", "remove_active", "remove_listener",
        "request_permission", "show"}},
      {"fw.path/", Context::site,
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory", "resolve_external_bin"}},
      {"fw.resources/", Context::site,
       {"close"}},
      {"fw.tray/", Context::site,
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_templated", "set_icon_with_as_template", "set_menu", "set_native_icon",
        "set_show_menu_on_left_click", "set_show_menu_on_right_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible", "show_menu"}},
      {"fw.webview/", Context::site,
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"fw.window/", Context::site,
       {"activity_name", "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
        "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
        "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
        "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
        "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
  };
  return rows;
}

// The entries of `expected` that `actual` lacks: a failure then names the keys themselves.
Names missing(const Names& actual, const Names& expected) {
  // `std::set_difference` needs both inputs sorted ascending; given unsorted input it returns
  // wrong entries instead of failing.
  Names out;
  // Walks `expected` first, so the result is what `expected` has and `actual` lacks; callers run
  // it both ways to report missing and surplus keys apart.
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                      std::back_inserter(out));
  return out;
}

std::map<std::string, Context> golden_grant_keys() {
  // A map both sorts the keys for `missing` and keeps each key's context for lookup; `emplace`
  // would drop a repeated key, and the tables repeat none.
  std::map<std::string, Context> keys;
  for (const auto& row : golden_grants()) {
    for (const auto& command : row.commands) keys.emplace(row.prefix + command, row.context);
  }
  return keys;
}

// Compares each built manifest with its golden row and adds up the permission count.
TEST(PermissionManifests, MatchTheGoldenTableInKeyOrder) {
  const auto manifests = build_permission_manifests();
  const auto& rows = golden_manifests();
  // Asserted, not expected, so the parallel iterator below never runs past the map's end when a
  // manifest is missing.
  ASSERT_EQ(manifests.size(), rows.size());
  auto manifest = manifests.begin();
  std::size_t total = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(manifest->first, row.key);  // map order is the table's order
    EXPECT_EQ(manifest->second.key, row.key);
    std::set<std::string> expected_ids;
    for (const auto& command : row.commands) {
      std::string suffix = command;
      // Applies the naming rule: "set_icon" becomes "set-icon", so the expected identifiers are
      // "allow-set-icon" and "deny-set-icon".
      std::replace(suffix.begin(), suffix.end(), '_', '-');
      expected_ids.insert({"allow-" + suffix, "deny-" + suffix});
    }
    // The opener manifest carries one scope-only permission beyond the command pairs, checked on
    // its own below.
    if (row.key == "opener") expected_ids.insert("allow-default-urls");
    std::set<std::string> ids;
    std::set<std::string> commands;
    for (const auto& [id, permission] : manifest->second.permissions) {
      ids.insert(id);
      // Allowed and denied lists are merged, so each golden command must appear in some permission
      // of the manifest and no other command may.
      commands.insert(permission.allowed_commands.begin(), permission.allowed_commands.end());
      commands.insert(permission.denied_commands.begin(), permission.denied_commands.end());
    }
    EXPECT_EQ(ids, expected_ids);
    EXPECT_EQ(commands, std::set<std::string>(row.commands.begin(), row.commands.end()));
    const auto& set = manifest->second.default_set;
    ASSERT_EQ(set.has_value(), row.default_set.has_value());
    if (set) {
      EXPECT_EQ(set->identifier, "default");
      EXPECT_EQ(set->description, "");
      // A vector comparison: the default set must list its permissions in the golden order, not
      // merely the same ones.
      EXPECT_EQ(set->permissions, *row.default_set);
    }
    // No manifest has named sets beyond its default set.
    EXPECT_TRUE(manifest->second.sets.empty());
    total += manifest->second.permissions.size();
    ++manifest;
  }
  // Each of the 201 golden commands gives two identifiers, plus "allow-default-urls", which makes
  // 403.
  EXPECT_EQ(total, 403u);
}

// Checks each permission on its own: its key matches its identifier, it names exactly one command
// on its own side, and its opposite exists.
TEST(PermissionManifests, EveryPermissionButOneNamesOneCommandByTheNamingRule) {
  for (const auto& [key, manifest] : build_permission_manifests()) {
    for (const auto& [id, permission] : manifest.permissions) {
      SCOPED_TRACE(key + ":" + id);
      EXPECT_EQ(permission.identifier, id);
      EXPECT_FALSE(permission.deny_scope.has_value());
      // The only permission exempt from the one-command rule; it has a scope and no commands.
      if (key == "opener" && id == "allow-default-urls") continue;
      EXPECT_FALSE(permission.allow_scope.has_value());
      const bool allow = id.starts_with("allow-");
      // Any identifier that starts with neither prefix stops this permission's checks, since the
      // pair logic below would mean nothing for it.
      ASSERT_TRUE(allow || id.starts_with("deny-"));
      const auto& named = allow ? permission.allowed_commands : permission.denied_commands;
      const auto& other = allow ? permission.denied_commands : permission.allowed_commands;
      // Exactly one command on the named side, and the other side empty, so "allow-notify" may
      // only allow and never deny.
      ASSERT_EQ(named.size(), 1u);
      EXPECT_TRUE(other.empty());
      std::string suffix = named[0];
      std::replace(suffix.begin(), suffix.end(), '_', '-');
      EXPECT_EQ(id, (allow ? "allow-" : "deny-") + suffix);
      // Both halves of every pair exist.
      const std::string twin = (allow ? "deny-" : "allow-") + suffix;
      // With "deny-set-title" found, this looks for "allow-set-title" in the same manifest.
      EXPECT_TRUE(manifest.permissions.contains(twin));
    }
  }
}

// The opener's extra permission grants no command itself; it only adds an allow scope of four URL
// patterns that the default set pulls in.
TEST(PermissionManifests, OpenerDefaultUrlsIsScopeOnly) {
  const auto manifests = build_permission_manifests();
  const auto& opener = manifests.at("opener");
  const auto& permission = opener.permissions.at("allow-default-urls");
  EXPECT_TRUE(permission.allowed_commands.empty());
  EXPECT_TRUE(permission.denied_commands.empty());
  EXPECT_FALSE(permission.deny_scope.has_value());
  ASSERT_TRUE(permission.allow_scope.has_value());
  // Each entry holds one "url" field; the order matters because the vectors are compared element
  // by element.
  const std::vector<fw::acl::ScopeEntry> expected = {
      {{{"url", "mailto:*"}}}, {{{"url", "tel:*"}}}, {{{"url", "http://*"}}},
      {{{"url", "https://*"}}}};
  EXPECT_EQ(*permission.allow_scope, expected);
  EXPECT_EQ(opener.default_set->permissions,
            (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir",
                                      "allow-default-urls"}));
}

// Resolves the general default set through the nine facility defaults it names and checks that it
// reaches exactly the golden facility commands.
TEST(PermissionManifests, GeneralDefaultSetGivesNinetySevenCommands) {
  const auto manifests = build_permission_manifests();
  const auto& general = manifests.at("fw");
  EXPECT_EQ(general.default_set->permissions,
            (std::vector<std::string>{"fw.path:default", "fw.event:default", "fw.window:default",
                                      "fw.webview:default", "fw.application:default",
                                      "fw.image:default", "fw.resources:default",
                                      "fw.menu:default", "fw.tray:default"}));
  // "fw:default" names other manifests' default sets, so resolving it follows one level of
  // references into each facility.
  const auto keys = fw::acl::resolve_allowed(manifests, "fw:default");
  ASSERT_TRUE(keys.ok()) << keys.error().message;
  // Equals the facility part of the grants table: 8 + 4 + 5 + 22 + 9 + 1 + 16 + 4 + 28 = 97.
  EXPECT_EQ(keys->size(), 97u);
  Names facility_keys;
  for (const auto& [key, context] : golden_grant_keys()) {
    // Keeps only facility keys; the application's own commands and the "notifications/" keys do
    // not start with "fw.".
    if (key.starts_with("fw.")) facility_keys.push_back(key);
  }
  const std::set<std::string> resolved_set(keys->begin(), keys->end());
  // The resolved keys come in set order, so they are sorted through a `std::set` before `missing`
  // sees them.
  const Names resolved(resolved_set.begin(), resolved_set.end());
  EXPECT_EQ(missing(resolved, facility_keys), Names{}) << "not resolved";
  EXPECT_EQ(missing(facility_keys, resolved), Names{}) << "resolved beyond the table";
  // The facilities come in the set's order; the first is a path command.
  EXPECT_EQ(keys->front(), "fw.path/resolve_directory");
  // The framework's own version query sits between these two in the application facility.
  const auto& app_permissions = manifests.at("fw.application").permissions;
  // This walk relies on the permissions being kept in identifier byte order, so that
  // "allow-toolkit-version" sits between the two neighbours checked.
  auto it = app_permissions.find("allow-supports-multiple-windows");
  ASSERT_NE(it, app_permissions.end());
  // The next entry is "allow-toolkit-version", which must allow exactly `toolkit_version`.
  EXPECT_EQ((++it)->second.allowed_commands, std::vector<std::string>{"toolkit_version"});
  EXPECT_EQ((++it)->first, "allow-version");
}

TEST(PermissionManifests, SharedIdentifiersStayApartPerManifest) {
  const auto manifests = build_permission_manifests();
  // The same identifier in different manifests must resolve to different keys; a bare reference
  // resolves against "app", so "allow-notify" gives the unprefixed "notify".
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
    // Each reference resolves to exactly one key, so an identifier that also exists in another
    // manifest never picks up that manifest's command.
    EXPECT_EQ(*keys, std::vector<std::string>{key}) << reference;
  }
  EXPECT_FALSE(manifests.at("app").default_set.has_value());
  // Without a default set, "app:default" has nothing to resolve to and must fail instead of giving
  // an empty list.
  EXPECT_FALSE(fw::acl::resolve_allowed(manifests, "app:default").ok());
}

// Checks the built grants key by key against the golden table, then the shape of each grant.
TEST(CommandGrants, MatchTheGoldenTable) {
  const auto grants = build_command_grants();
  EXPECT_TRUE(grants.denied.empty());
  const auto golden = golden_grant_keys();
  Names keys;
  for (const auto& entry : grants.allowed) keys.push_back(entry.first);
  Names golden_keys;
  for (const auto& entry : golden) golden_keys.push_back(entry.first);
  // Run in both directions so that a failure lists the absent keys apart from the extra ones.
  EXPECT_EQ(missing(keys, golden_keys), Names{}) << "not granted";
  EXPECT_EQ(missing(golden_keys, keys), Names{}) << "granted beyond the table";
  EXPECT_EQ(keys.size(), 120u);

  std::set<const fw::UrlPattern*> patterns;
  std::size_t remote = 0;
  for (const auto& [key, list] : grants.allowed) {
    SCOPED_TRACE(key);
    const auto expected = golden.find(key);
    // A key outside the golden table has already failed the comparison above, so its grant shape
    // is not checked.
    if (expected == golden.end()) continue;  // reported by the key comparison above
    // One grant per key; a second grant for a key could widen who may call it.
    ASSERT_EQ(list.size(), 1u);
    const auto& grant = list.front();
    EXPECT_TRUE(grant.window_globs.empty());
    // Strip grants apply only to the built-in page in the rail view and carry no remote origin at
    // all.
    if (expected->second == Context::strip) {
      EXPECT_FALSE(grant.remote.has_value());
      EXPECT_EQ(grant.view_globs, Names{kRailView});
      continue;
    }
    ASSERT_TRUE(grant.remote.has_value());
    ASSERT_TRUE(grant.remote->pattern);
    // The site's origin pattern covers every path on the service host over https, and no other
    // host or scheme.
    EXPECT_EQ(grant.remote->text, "https://" + host + "/*");
    EXPECT_EQ(grant.view_globs, Names{kSiteView});
    // Collected by address to count distinct parsed patterns.
    patterns.insert(grant.remote->pattern.get());
    ++remote;
  }
  EXPECT_EQ(remote, 118u);
  // 118 distinct pointers shows that no two remote grants share one parsed pattern object.
  EXPECT_EQ(patterns.size(), remote);  // each remote grant keeps its own parse
  // A second build must compare equal to the first.
  EXPECT_EQ(grants, build_command_grants());
}

// Which commands a (view, page) pair may call; everything else is refused with the ACL text.
enum class Allowed { nothing, site, strip };

// Every command is tried for every row, so each row checks both what it admits and what it
// refuses.
TEST(Admission, ViewsPagesAndCommands) {
  const std::vector<std::string> site_commands = {
      "notify", "print_page", "set_links", "set_unread", "fw.window/inner_size",
      "fw.webview/get_all_webviews", "notifications/notify",
      "notifications/is_permission_granted", "notifications/request_permission"};
  const std::vector<std::string> strip_commands = {"open_link", "rail_action"};
  // Near misses too: wrong case, a trailing space, an unprefixed facility command, the empty name,
  // and commands that exist but are granted to no one.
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
  // Each row fixes one view label and one page origin. Ports, scheme, subdomains, a suffixed host,
  // user info, and the local page in the wrong view must each be refused by the origin or view
  // check alone.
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
    // Picks the admitted list for the row; for the "rail" row on the local page it is
    // `strip_commands`, so "open_link" must pass and "notify" must fail.
    const auto& admitted = row.allowed == Allowed::site    ? site_commands
                           : row.allowed == Allowed::strip ? strip_commands
                                                           : std::vector<std::string>{};
    for (const auto& command : commands) {
      SCOPED_TRACE("view '" + row.view + "' page '" +
                   (row.origin.local ? std::string("local") : row.origin.url) + "' command '" +
                   command + "'");
      // The window label is "main" on every call, so the outcome here turns on the view and the
      // origin.
      const auto status = fw::acl::admit(grants, command, row.view, "main", row.origin);
      const bool expected = std::find(admitted.begin(), admitted.end(), command) != admitted.end();
      EXPECT_EQ(status.ok(), expected);
      if (!status.ok()) {
        // Every refusal carries the same message format, whatever the reason, so "Set_links" gives
        // "Command Set_links not allowed by ACL".
        EXPECT_EQ(status.error().message, "Command " + command + " not allowed by ACL");
      }
    }
  }
}

// Through the running app's bridge: the page at the moment of the call decides, and a refused
// call never reaches the command's handler.
class AccessThroughBridge : public testing::AppTest {};

// Calls the same command from several views and pages in turn, so that each call is judged by the
// page given with it.
TEST_F(AccessThroughBridge, RefusedCallsNeverReachTheHandler) {
  ASSERT_TRUE(start().ok());
  const fw::Json args = {{"title", "Baharu"}, {"body", ""}};
  const auto call = [&](const std::string& view, const std::string& page) {
    // `get` waits for the answer, and the flush lets any notification the handler posted reach the
    // platform before the count is read.
    auto answer = platform().call(view, "notify", args, page).get();
    platform().flush();
    return answer;
  };
  struct Step {
    std::string view;
    std::string page;
    bool admitted;
  };
  // The site view is refused on plain http, on a subdomain, and on the built-in page; the rail
  // view is refused `notify` on every page.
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
    // Only admitted steps may add a notification; if a refused call reached the handler, the count
    // would run ahead of `shown`.
    shown += step.admitted ? 1 : 0;
    EXPECT_EQ(platform().notifications().size(), shown);
  }
}

// The capabilities in force follow the configured list, in its order, and each one holds the view
// and origin rules checked below.
TEST(Capabilities, TheConfigurationsListDecidesWhichAreInForce) {
  const auto capabilities = app_capabilities();
  Names identifiers;
  for (const auto& capability : capabilities) identifiers.push_back(capability.identifier);
  const auto& in_force = build_config::kCapabilities;
  EXPECT_EQ(identifiers, Names(in_force.begin(), in_force.end()));
  // Asserted, because the indexed checks below assume exactly two entries, site first and rail
  // second.
  ASSERT_EQ(identifiers, (Names{"main", "rail"}));
  EXPECT_EQ(capabilities[0].view_globs, Names{kSiteView});
  EXPECT_EQ(capabilities[0].remote_urls, Names{"https://" + host + "/*"});
  // The site capability applies only to its remote pattern and never to built-in pages.
  EXPECT_FALSE(capabilities[0].local);
  EXPECT_EQ(capabilities[1].view_globs, Names{kRailView});
  EXPECT_TRUE(capabilities[1].remote_urls.empty());
  // The rail capability applies only to built-in pages and lists no remote URLs.
  EXPECT_TRUE(capabilities[1].local);
}

}  // namespace
}  // namespace quorvane
