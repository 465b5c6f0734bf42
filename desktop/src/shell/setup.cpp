/*
 * Builds what the user sees at setup. The command line is checked for --hidden, the window is
 * made, and two child views are added: the strip, and the site view on the start address. The tray
 * icon and its menu follow, and then the first layout. Sizes come from the window's physical size
 * divided by its scale factor. Each step returns its error at once and leaves whatever was already
 * made. Before the site view is added, its start address is stored in Recovery as site_home, the
 * address reloads fall back to.
 */
#include "shell/setup.hpp"

#include <algorithm>

#include "app/layout.hpp"
#include "app/names.hpp"
#include "app/recovery.hpp"
#include "app/state.hpp"
#include "app/tab_tools.hpp"
#include "app/tray_menu.hpp"
#include "bridge/downloads.hpp"
#include "bridge/link_view.hpp"
#include "bridge/site_policy.hpp"
#include "bridge/site_script.hpp"
#include "bridge/view_recovery.hpp"
#include "config/settings.hpp"
#include "fw/context.hpp"
#include "fw/process.hpp"
#include "fw/semver.hpp"
#include "fw/tray.hpp"
#include "fw/url.hpp"
#include "fw/window.hpp"
#include "shell/tray_events.hpp"
#include "shell/tray_host.hpp"

namespace quorvane {

// Compares whole strings, so "--hidden=1" does not count.
bool has_hidden_flag(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--hidden") != args.end();
}

// For version text "1.2.3" the path given to https_address is "/app?app=mac&appv=1.2.3".
std::string site_start_address(std::string_view host, std::string_view version_text) {
  return https_address(host, "/app?app=mac&appv=" + std::string(version_text));
}

namespace {

fw::Result<fw::Window> make_main_window(const fw::AppRef& app, bool hidden) {
  fw::WindowBuilder builder;
  builder.label = kMainWindow;
  builder.title = "Quorvane";
  builder.inner_size = {1280, 820};
  builder.min_inner_size = fw::LogicalSize{480, 560};
  // A hidden start makes the window invisible from the first frame rather than hiding it
  // afterwards.
  builder.visible = !hidden;
  // Where no tray host runs, closing only hides the window; Ctrl+Q still quits, like "Keluar".
  builder.quit_shortcut = true;
  return fw::build_window(app, std::move(builder));
}

fw::Status make_tray_icon(const fw::AppRef& app) {
  // The tray picture is decoded each time this runs; a failed decode returns before any tray
  // exists.
  auto image = fw::decode_png(tray_icon_png());
  if (!image) return image.error();
  auto builder = fw::new_tray_builder(kMainTray);
  builder.icon = std::move(*image);
  builder.tooltip = "Quorvane";
  // A left click does not open the menu; icon_hook handles the click instead.
  builder.menu_on_left_click = false;
  builder.menu_hook = tray_menu_event_handler;
  builder.icon_hook = tray_icon_event_handler;
  auto tray = fw::build_tray(app, std::move(builder));
  if (!tray) return tray.error();
  return {};
}

}  // namespace

fw::Status setup_app_with_args(const fw::AppRef& app, const std::vector<std::string>& args) {
  // The version is formatted from the parsed package version, so appv carries its formatted form.
  const auto version = fw::format_version(fw::app_context(app).package_info.version);
  const auto address = site_start_address(kServiceHost, version);
  const bool hidden = has_hidden_flag(args);

  auto window = make_main_window(app, hidden);
  if (!window) return window.error();
  // Where no tray host runs, this minimises the window so it can still be found.
  if (hidden) main_window_started_hidden(*window);
  const auto size = fw::read_window_size(*window);
  if (!size) return size.error();
  const auto scale = fw::read_scale_factor(*window);
  if (!scale) return scale.error();
  // Physical size to logical: 2560 pixels at scale 2 gives 1280.
  const double width = size->width / *scale;
  const double height = size->height / *scale;

  auto rail = fw::new_view_builder(kRailView, fw::ViewContent::built_in("rail.html"));
  fw::set_view_event_hook(rail, [app](const fw::View& view, fw::ViewEvent& event) {
    rail_view_event(app, view, event);
  });
  // The strip starts with zero width and the full height; relayout_main_window at the end gives it
  // its real width.
  if (auto added = fw::add_child_view(*window, std::move(rail), {0, 0}, {0, height}); !added) {
    return added.error();
  }

  const auto site_url = fw::parse_url(address);
  if (!site_url) return fw::make_error("invalid site address: " + address);
  auto site = fw::new_view_builder(kSiteView, fw::ViewContent::external(*site_url));
  fw::add_init_script(site, site_init_script(kServiceHost), true);
  // Files dropped on the site view go to the page, which takes uploads that way.
  fw::disable_drop_handler(site);
  fw::enable_tab_tools(site, content_view_tab_tools());
  fw::set_navigation_hook(site, [app](const fw::Url& url) { return site_navigation_handler(app, url); });
  fw::set_new_window_hook(site, [app](const fw::Url& url, const fw::WindowFeatures& features) {
    return link_view_new_window(app, url, features);
  });
  fw::set_download_hook(site, [app](const fw::View& view, fw::DownloadEvent& event) {
    return download_handler(app, view, event);
  });
  fw::set_view_event_hook(site, [app](const fw::View& view, fw::ViewEvent& event) {
    site_view_event(app, view, event);
  });
  {
    auto& recovery = fw::state_of<Recovery>(app);
    const std::lock_guard lock(recovery.mutex);
    // Stored before the view is added, so a failure of the very first load already has a home
    // address to retry.
    recovery.site_home = site_url->href();
  }
  // The site view first covers the whole window, and the closing relayout trims it beside the
  // strip.
  if (auto added = fw::add_child_view(*window, std::move(site), {0, 0}, {width, height}); !added) {
    return added.error();
  }

  // The tray is built before the menu, since rebuild_tray_menu looks the tray up to attach the
  // menu.
  if (auto tray = make_tray_icon(app); !tray) return tray;
  if (auto menu = rebuild_tray_menu(app); !menu) return menu;
  relayout_main_window(app);
  return {};
}

fw::Status setup_app(const fw::AppRef& app) {
  return setup_app_with_args(app, fw::process_arguments());
}

}  // namespace quorvane
