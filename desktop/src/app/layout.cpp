#include "app/layout.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/link_rest.hpp"
#include "app/names.hpp"
#include "app/recovery.hpp"
#include "app/state.hpp"
#include "fw/url.hpp"
#include "fw/window.hpp"

namespace quorvane {

namespace {

bool links_present(const fw::AppRef& app) {
  auto& links = fw::state_of<Links>(app);
  const std::lock_guard lock(links.mutex);
  return !links.links.empty();
}

std::string json_string_literal(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void relayout_main_window(const fw::AppRef& app) {
  const auto window = fw::find_window(app, kMainWindow);
  if (!window) return;
  const auto size = fw::read_window_size(*window);
  if (!size) return;
  const auto scale = fw::read_scale_factor(*window);
  if (!scale) return;
  const double width = size->width / *scale;
  const double height = size->height / *scale;
  const double strip = links_present(app) ? kStripWidth : 0;
  const auto views = fw::list_child_views(*window);
  if (!views || views->empty()) return;
  // A content view never gets narrower than one pixel, even in a window narrower than the strip.
  const double content = std::max(width - strip, 1.0);
  for (const auto& view : *views) {
    const auto bounds = view.label() == kRailView ? fw::LogicalRect{0, 0, strip, height}
                                                  : fw::LogicalRect{strip, 0, content, height};
    (void)fw::set_view_bounds(view, bounds);
  }
}

void show_view(const fw::AppRef& app, const std::string& label) {
  // One step on the main thread: the shows and hides of overlapping calls must not interleave,
  // and `Active` and the strip's mark must name the view that ends up on show.
  (void)fw::run_on_main_thread(app, [app, label] {
    const auto window = fw::find_window(app, kMainWindow);
    if (!window) return;
    if (const auto views = fw::list_child_views(*window)) {
      for (const auto& view : *views) {
        if (view.label() == kRailView) continue;
        if (view.label() == label) {
          (void)fw::show_child_view(view);
          (void)fw::focus_child_view(view);
        } else {
          (void)fw::hide_child_view(view);
        }
      }
    }
    {
      auto& active = fw::state_of<Active>(app);
      const std::lock_guard lock(active.mutex);
      active.label = label;
    }
    eval_in_rail(app, rail_active_script(label));
    link_views_switched(app);
  });
}

std::string rail_active_script(const std::string& label) {
  return "window.railActive && window.railActive(" + json_string_literal(strip_id_of_label(label)) +
         ")";
}

void eval_in_rail(const fw::AppRef& app, std::string script) {
  if (const auto rail = fw::find_view(app, kRailView)) (void)fw::run_script(*rail, std::move(script));
}

void show_main_window(const fw::AppRef& app) {
  const auto window = fw::find_window(app, kMainWindow);
  if (!window) return;
  {
    auto& host = fw::state_of<TrayHost>(app);
    const std::lock_guard lock(host.mutex);
    host.window_hidden = false;
  }
  (void)fw::unminimize_window(*window);
  (void)fw::show_window(*window);
  (void)fw::focus_window(*window);
  link_views_switched(app);
}

void open_site_path(const fw::AppRef& app, const std::string& path) {
  cancel_site_retry(app);
  if (const auto site = fw::find_view(app, kSiteView)) {
    if (const auto url = fw::parse_url(site_address(path))) {
      (void)fw::navigate_view(*site, *url);
    }
  }
  show_view(app, kSiteView);
  show_main_window(app);
}

}  // namespace quorvane
