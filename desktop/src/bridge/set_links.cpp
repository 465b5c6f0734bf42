#include "bridge/set_links.hpp"

#include <algorithm>
#include <string>

#include "app/layout.hpp"
#include "app/link_rest.hpp"
#include "app/names.hpp"
#include "app/state.hpp"
#include "app/tray_menu.hpp"
#include "bridge/link_json.hpp"
#include "fw/window.hpp"

namespace quorvane {

namespace {

constexpr std::size_t kMaxLinks = 60;

bool is_web_url(const std::string& url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

// Stores the list and tells whether it differs from the one it replaced.
bool replace_links(const fw::AppRef& app, const std::vector<Link>& kept) {
  auto& links = fw::state_of<Links>(app);
  const std::lock_guard lock(links.mutex);
  const bool changed = links.links != kept;
  links.links = kept;
  return changed;
}

bool is_active(const fw::AppRef& app, const std::string& label) {
  auto& active = fw::state_of<Active>(app);
  const std::lock_guard lock(active.mutex);
  return active.label == label;
}

bool keeps_view(const std::vector<Link>& kept, const std::string& label) {
  return std::any_of(kept.begin(), kept.end(), [&label](const Link& link) {
    return link.open_in == "app" && link_view_label(link.id) == label;
  });
}

void close_stale_link_views(const fw::AppRef& app, const std::vector<Link>& kept) {
  const auto window = fw::find_window(app, kMainWindow);
  if (!window) return;
  const auto views = fw::list_child_views(*window);
  if (!views) return;
  for (const auto& view : *views) {
    if (!is_link_view_label(view.label()) || keeps_view(kept, view.label())) continue;
    if (is_active(app, view.label())) show_view(app, kSiteView);
    (void)fw::close_view(view);
    link_view_gone(app, view.label());
  }
  for (const auto& label : resting_link_views(app)) {
    if (keeps_view(kept, label)) continue;
    if (is_active(app, label)) show_view(app, kSiteView);
    link_view_gone(app, label);
  }
}

}  // namespace

std::vector<Link> keep_usable_links(std::vector<Link> links) {
  std::vector<Link> kept;
  for (auto& link : links) {
    if (kept.size() == kMaxLinks) break;
    if (is_web_url(link.url)) kept.push_back(std::move(link));
  }
  return kept;
}

std::string render_links_script(const std::vector<Link>& links) {
  return "window.renderLinks && window.renderLinks(" + write_link_list(links) + ")";
}

void set_links_command(const fw::CommandCall& call) {
  const auto app = fw::command_app_ref(call);
  const auto value = fw::command_arg(call, "set_links", "links");
  if (!value) return fw::answer_command(call, value.error());
  auto links = read_link_list(*value);
  if (!links) {
    return fw::answer_command(call, fw::make_error(fw::invalid_args_error("set_links", "links",
                                                                          links.error().message)));
  }
  auto kept = keep_usable_links(std::move(*links));
  auto render = render_links_script(kept);
  // One step on the main thread: the strip then shows the lists in the order they were stored,
  // and no view switch runs between reading `Active` and closing a view.
  (void)fw::run_on_main_thread(app, [app, kept = std::move(kept), render = std::move(render)] {
    // A list already on show is not sent again: the strip is drawn from `Links` when it loads.
    if (!replace_links(app, kept)) return;
    eval_in_rail(app, render);
    close_stale_link_views(app, kept);
    relayout_main_window(app);
    (void)rebuild_tray_menu(app);
  });
  fw::answer_command(call, fw::Json(nullptr));
}

}  // namespace quorvane
