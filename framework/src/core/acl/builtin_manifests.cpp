// The permission manifests of the framework's facilities and add-ons, kept as constant tables.
#include <array>
#include <string_view>

#include "fw/acl.hpp"

namespace fw::acl {
namespace {

using Names = std::span<const std::string_view>;

// Each name becomes an "allow-" and a "deny-" permission through command_manifest, with
// underscores turned into hyphens, so the default set must name the hyphenated forms: "is_enabled"
// gives "allow-is-enabled".
constexpr std::string_view autostart_commands[] = {"disable", "enable", "is_enabled"};
constexpr std::string_view autostart_default[] = {"allow-enable", "allow-disable",
                                                  "allow-is-enabled"};

// The general manifest only gathers the facilities' default sets.
constexpr std::string_view general_default[] = {
    "fw.path:default",        "fw.event:default", "fw.window:default",
    "fw.webview:default",     "fw.application:default", "fw.image:default",
    "fw.resources:default",   "fw.menu:default",  "fw.tray:default"};

// The default set below grants 8 of these 18 commands; "exit", "app_hide" or "set_app_theme", for
// example, need their own allow permission in a capability.
constexpr std::string_view application_commands[] = {
    "app_hide", "app_show", "bundle_type", "default_window_icon", "exit",
    "fetch_data_store_identifiers", "fetch_profile_identifiers", "identifier", "name",
    "register_listener", "remove_data_store", "remove_listener", "remove_profile",
    "set_app_theme", "set_dock_visibility", "supports_multiple_windows", "toolkit_version",
    "version"};
constexpr std::string_view application_default[] = {
    "allow-version", "allow-name", "allow-toolkit-version", "allow-identifier",
    "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
    "allow-supports-multiple-windows"};

// The default set allows all four commands.
constexpr std::string_view event_commands[] = {"emit", "emit_to", "listen", "unlisten"};
constexpr std::string_view event_default[] = {"allow-listen", "allow-unlisten", "allow-emit",
                                              "allow-emit-to"};

// The default set allows all five commands.
constexpr std::string_view image_commands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::string_view image_default[] = {"allow-new", "allow-from-bytes", "allow-from-path",
                                              "allow-rgba", "allow-size"};

// Each of the 22 commands has its allow permission in the default set below.
constexpr std::string_view menu_commands[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
    "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
    "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_checked", "set_enabled", "set_icon", "set_text", "text"};
constexpr std::string_view menu_default[] = {
    "allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove",
    "allow-remove-at", "allow-items", "allow-get", "allow-popup", "allow-create-default",
    "allow-set-as-app-menu", "allow-set-as-window-menu", "allow-text", "allow-set-text",
    "allow-is-enabled", "allow-set-enabled", "allow-set-accelerator",
    "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp",
    "allow-is-checked", "allow-set-checked", "allow-set-icon"};

// The default set allows all nine commands.
constexpr std::string_view path_commands[] = {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
    "resolve_directory", "resolve_external_bin"};
constexpr std::string_view path_default[] = {
    "allow-resolve-directory", "allow-resolve-external-bin", "allow-resolve", "allow-normalize",
    "allow-join", "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"};

// The default set allows the one command.
constexpr std::string_view resources_commands[] = {"close"};
constexpr std::string_view resources_default[] = {"allow-close"};

// Each of the 16 commands has its allow permission in the default set below.
constexpr std::string_view tray_commands[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
    "set_icon_templated", "set_icon_with_as_template", "set_menu", "set_native_icon",
    "set_show_menu_on_left_click", "set_show_menu_on_right_click", "set_temp_dir_path",
    "set_title", "set_tooltip", "set_visible", "show_menu"};
constexpr std::string_view tray_default[] = {
    "allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
    "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
    "allow-set-icon-templated", "allow-set-native-icon", "allow-set-show-menu-on-left-click",
    "allow-set-show-menu-on-right-click", "allow-show-menu", "allow-set-icon-as-template",
    "allow-set-icon-with-as-template"};

// The default set grants only four of these: the two geometry queries, listing webviews and
// "internal_toggle_devtools"; creation, closing, focus and moving need their own permissions.
constexpr std::string_view webview_commands[] = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
    "set_webview_background_color", "set_webview_focus", "set_webview_position",
    "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
    "webview_show", "webview_size"};
constexpr std::string_view webview_default[] = {"allow-get-all-webviews", "allow-webview-position",
                                                "allow-webview-size",
                                                "allow-internal-toggle-devtools"};

// The default set grants queries such as sizes, positions, states and monitors, plus
// "internal_toggle_maximize"; none of the commands that change a window, create it or close it.
constexpr std::string_view window_commands[] = {
    "activity_name", "available_monitors", "center", "close", "create", "current_monitor",
    "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
    "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
    "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
    "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
    "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
    "scene_identifier", "set_always_on_bottom", "set_always_on_top", "set_background_color",
    "set_badge_count", "set_badge_label", "set_closable", "set_content_protected",
    "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
    "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
    "set_fullscreen", "set_fullscreen_on_monitor", "set_icon", "set_ignore_cursor_events",
    "set_max_size", "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon",
    "set_position", "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen",
    "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
    "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
    "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize"};
constexpr std::string_view window_default[] = {
    "allow-get-all-windows", "allow-scale-factor", "allow-inner-position",
    "allow-outer-position", "allow-inner-size", "allow-outer-size", "allow-is-fullscreen",
    "allow-is-minimized", "allow-is-maximized", "allow-is-focused", "allow-is-decorated",
    "allow-is-resizable", "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable",
    "allow-is-visible", "allow-is-enabled", "allow-title", "allow-current-monitor",
    "allow-primary-monitor", "allow-monitor-from-point", "allow-available-monitors",
    "allow-cursor-position", "allow-theme", "allow-is-always-on-top", "allow-activity-name",
    "allow-scene-identifier", "allow-internal-toggle-maximize"};

// Each of the 17 commands has its allow permission in the default set below.
constexpr std::string_view notification_commands[] = {
    "batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
    "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
    "register_action_types", "register_listener", "remove_active", "remove_listener",
    "request_permission", "show"};
constexpr std::string_view notification_default[] = {
    "allow-is-permission-granted", "allow-request-permission", "allow-notify",
    "allow-register-action-types", "allow-register-listener", "allow-remove-listener",
    "allow-cancel", "allow-get-pending", "allow-remove-active", "allow-get-active",
    "allow-check-permissions", "allow-show", "allow-batch", "allow-list-channels",
    "allow-delete-channel", "allow-create-channel", "allow-permission-state"};

// "open_path" is left out of the default set.
constexpr std::string_view opener_commands[] = {"open_path", "open_url", "reveal_item_in_dir"};
// "allow-default-urls" is not made by command_manifest. framework_manifests adds it to the opener
// manifest after the tables are built, and until then resolving this set fails as an unknown
// permission.
constexpr std::string_view opener_default[] = {"allow-open-url", "allow-reveal-item-in-dir",
                                               "allow-default-urls"};
// Each becomes one allow-scope entry under the key "url", in this order.
constexpr std::string_view opener_default_urls[] = {"mailto:*", "tel:*", "http://*",
                                                    "https://*"};

// One manifest. `key` is its manifest key, `commands` are the names that get allow/deny pairs, and
// `default_set` lists the references of its "default" set.
struct Table {
  std::string_view key;
  Names commands;
  Names default_set;
};

// The array's size must match the entries: more fail to compile, and fewer leave empty-keyed
// tables. The "fw" entry has no commands, so its manifest holds only a default set whose
// "key:default" references reach the other manifests' defaults.
constexpr std::array<Table, 13> tables = {{
    {"autostart", autostart_commands, autostart_default},
    {"fw", {}, general_default},
    {"fw.application", application_commands, application_default},
    {"fw.event", event_commands, event_default},
    {"fw.image", image_commands, image_default},
    {"fw.menu", menu_commands, menu_default},
    {"fw.path", path_commands, path_default},
    {"fw.resources", resources_commands, resources_default},
    {"fw.tray", tray_commands, tray_default},
    {"fw.webview", webview_commands, webview_default},
    {"fw.window", window_commands, window_default},
    {"notifications", notification_commands, notification_default},
    {"opener", opener_commands, opener_default},
}};

// The opener's one scope-only permission: the URLs that its open command may be given.
Permission default_urls_permission() {
  // The allow scope is an engaged, empty vector, so the pushes below through -> are valid; the
  // command lists stay empty, so this permission widens a scope and grants no command.
  Permission permission{"allow-default-urls", {}, {}, std::vector<ScopeEntry>{}, std::nullopt};
  for (const auto url : opener_default_urls) {
    permission.allow_scope->push_back(ScopeEntry{{{"url", std::string(url)}}});
  }
  return permission;
}

}  // namespace

// Each table becomes a command manifest plus a "default" set. The opener's extra permission is
// added last; at() finds "opener" because the tables above contain it.
PermissionManifests framework_manifests() {
  PermissionManifests manifests;
  for (const auto& table : tables) {
    Manifest manifest = command_manifest(std::string(table.key), table.commands);
    // command_manifest leaves the default set empty; this fills it with the table's references, to
    // be resolved later relative to this manifest.
    manifest.default_set =
        PermissionSet{"default", {}, {table.default_set.begin(), table.default_set.end()}};
    manifests.emplace(manifest.key, std::move(manifest));
  }
  auto& opener = manifests.at("opener");
  auto permission = default_urls_permission();
  opener.permissions.emplace(permission.identifier, std::move(permission));
  return manifests;
}

}  // namespace fw::acl
