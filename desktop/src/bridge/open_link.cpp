#include "bridge/open_link.hpp"

#include <charconv>

#include "app/layout.hpp"
#include "app/link_rest.hpp"
#include "app/names.hpp"
#include "app/state.hpp"
#include "app/tab_tools.hpp"
#include "bridge/downloads.hpp"
#include "bridge/link_view.hpp"
#include "bridge/view_recovery.hpp"
#include "fw/plugins.hpp"
#include "fw/url.hpp"
#include "fw/window.hpp"

namespace quorvane {

namespace {

std::optional<Link> find_link(const fw::AppRef& app, std::int64_t id) {
  auto& links = fw::state_of<Links>(app);
  const std::lock_guard lock(links.mutex);
  for (const auto& link : links.links) {
    if (link.id == id) return link;
  }
  return std::nullopt;
}

bool create_link_view(const fw::AppRef& app, const std::string& label, const fw::Url& url,
                      std::int64_t id) {
  const auto window = fw::find_window(app, kMainWindow);
  if (!window) return false;
  forget_view(app, label);
  const std::string id_text = std::to_string(id);
  auto builder = fw::new_view_builder(label, fw::ViewContent::external(url));
  fw::disable_drop_handler(builder);
  fw::enable_tab_tools(builder, content_view_tab_tools());
  fw::set_new_window_hook(builder, [app](const fw::Url& target, const fw::WindowFeatures& features) {
    return link_view_new_window(app, target, features);
  });
  fw::set_title_hook(builder, [app, id_text](const fw::View& view, const std::string& title) {
    link_view_title_changed(app, id_text, view, title);
  });
  fw::set_download_hook(builder, [app](const fw::View& view, fw::DownloadEvent& event) {
    return download_handler(app, view, event);
  });
  fw::set_view_event_hook(
      builder, [app, id, address = url.href()](const fw::View& view, fw::ViewEvent& event) {
        link_view_event(app, id, address, view, event);
      });
  const auto added =
      fw::add_child_view(*window, std::move(builder), kLinkViewStartPosition, kLinkViewStartSize);
  if (added) link_view_opened(app, label);
  return added.ok();
}

// Opens the strip entry `id`; runs on the main thread.
void open_entry(const fw::AppRef& app, const std::string& id) {
  if (id == kSiteView) {
    show_view(app, kSiteView);
    show_main_window(app);
    return;
  }
  const auto value = parse_link_id(id);
  if (!value) return;
  const auto link = find_link(app, *value);
  if (!link) return;
  const auto url = fw::parse_url(link->url);
  if (!url || (url->scheme() != "https" && url->scheme() != "http")) return;
  if (link->open_in == "browser") {
    (void)fw::open_external(app, link->url);
    return;
  }
  const std::string label = link_view_label(*value);
  if (const auto view = fw::find_view(app, label)) {
    // A view that loaded keeps its page; one whose load failed tries its link again.
    if (link_view_failed(app, label)) (void)fw::navigate_view(*view, *url);
    show_view(app, label);
    show_main_window(app);
    return;
  }
  if (!create_link_view(app, label, *url, *value)) return;
  relayout_main_window(app);
  show_view(app, label);
  show_main_window(app);
}

}  // namespace

std::optional<std::int64_t> parse_link_id(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  // Parse the magnitude as unsigned so the most negative value fits.
  std::uint64_t magnitude = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, magnitude);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(INT64_MAX);
  if (negative) {
    if (magnitude > kMax + 1) return std::nullopt;
    return magnitude == kMax + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

void open_link_by_id(const fw::AppRef& app, const std::string& id) {
  if (id.empty()) return;
  // One step on the main thread, so the link found is the one `set_links` last stored, and no
  // `set_links` closes the view between its creation and its show.
  (void)fw::run_on_main_thread(app, [app, id] { open_entry(app, id); });
}

void show_main_window_with_its_view(const fw::AppRef& app) {
  (void)fw::run_on_main_thread(app, [app] {
    std::string label;
    {
      auto& active = fw::state_of<Active>(app);
      const std::lock_guard lock(active.mutex);
      label = active.label;
    }
    if (link_view_rests(app, label)) {
      // Loaded afresh, as on first use; a link that went to the browser meanwhile is not opened.
      const auto link = find_link(app, parse_link_id(strip_id_of_label(label)).value_or(0));
      if (link && link->open_in != "browser") open_entry(app, std::to_string(link->id));
      if (!fw::find_view(app, label)) show_view(app, kSiteView);
    }
    show_main_window(app);
  });
}

void open_link_command(const fw::CommandCall& call) {
  const auto app = fw::command_app_ref(call);
  const auto id = fw::command_string_arg(call, "open_link", "id");
  if (!id) return fw::answer_command(call, id.error());
  open_link_by_id(app, *id);
  fw::answer_command(call, fw::Json(nullptr));
}

void rail_action_command(const fw::CommandCall& call) {
  const auto app = fw::command_app_ref(call);
  const auto action = fw::command_string_arg(call, "rail_action", "action");
  if (!action) return fw::answer_command(call, action.error());
  if (*action == "add") {
    open_site_path(app, "/links?add=1");
  } else if (*action == "manage") {
    open_site_path(app, "/links");
  }
  fw::answer_command(call, fw::Json(nullptr));
}

}  // namespace quorvane
