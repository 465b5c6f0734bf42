// Child web views: labels unique per window, hooks kept with their view.
#include "core/app_core.hpp"
#include "core/main_thread.hpp"
#include "fw/assets.hpp"
#include "fw/plugins.hpp"
#include "fw/window.hpp"

namespace fw {
namespace {

Error view_gone(const View& view) { return make_error("view `" + view.label() + "` not found"); }

// The view's existence is checked on the main thread when the op runs, not when it is posted, so a
// view closed in between yields view_gone.
template <class Op>
Status post_view_op(const View& view, Op op) {
  auto& core = view.app().core();
  return detail::post_to_main(core, [&core, view, op]() -> Status {
    if (core.registry.view(view.id()) == nullptr) return view_gone(view);
    return op(core.backend(), view.id());
  });
}

Status view_op(const View& view, backend::ViewOp op) {
  return post_view_op(view, [op](backend::Backend& b, backend::ViewId id) { return b.view_op(id, op); });
}

// Gathers everything the backend needs to create the view from the builder, the parent window's
// record, the new id and the bounds.
backend::ViewSpec make_spec(const detail::AppCore& core, const ViewBuilder& builder,
                            const detail::WindowRecord& window, backend::ViewId id,
                            LogicalRect bounds) {
  backend::ViewSpec spec;
  spec.id = id;
  spec.label = builder.label;
  spec.window_label = window.label;
  // Built-in content is a name that asset_url turns into the URL of an embedded asset; any other
  // content is used as the URL exactly as given.
  spec.url = builder.content.kind == ViewContent::Kind::BuiltIn ? asset_url(builder.content.value)
                                                               : builder.content.value;
  // Plugin page scripts come first, each limited to the top frame, followed by the builder's
  // scripts in the order they were added; a plugin that returns an empty script adds nothing.
  for (const auto& plugin : core.plugins) {
    auto script = plugin->page_script();
    if (!script.empty()) spec.init_scripts.push_back(InitScript{std::move(script), true});
  }
  spec.init_scripts.insert(spec.init_scripts.end(), builder.init_scripts.begin(),
                           builder.init_scripts.end());
  spec.drop_handler = builder.drop_handler;
  // The backend learns only whether each hook exists; the hooks themselves stay in the ViewRecord
  // and are reached through CoreSink.
  spec.has_navigation_hook = static_cast<bool>(builder.navigation_hook);
  spec.has_new_window_hook = static_cast<bool>(builder.new_window_hook);
  spec.has_title_hook = static_cast<bool>(builder.title_hook);
  spec.has_download_hook = static_cast<bool>(builder.download_hook);
  spec.bounds = bounds;
  spec.tab_tools = builder.tab_tools;
  return spec;
}

}  // namespace

ViewBuilder new_view_builder(std::string label, ViewContent content) {
  ViewBuilder builder;
  builder.label = std::move(label);
  builder.content = std::move(content);
  return builder;
}

void add_init_script(ViewBuilder& builder, std::string source, bool top_frame_only) {
  builder.init_scripts.push_back(InitScript{std::move(source), top_frame_only});
}
void disable_drop_handler(ViewBuilder& builder) { builder.drop_handler = false; }
void set_navigation_hook(ViewBuilder& builder, NavigationHook hook) {
  builder.navigation_hook = std::move(hook);
}
void set_new_window_hook(ViewBuilder& builder, NewWindowHook hook) {
  builder.new_window_hook = std::move(hook);
}
void set_title_hook(ViewBuilder& builder, TitleHook hook) { builder.title_hook = std::move(hook); }
void set_download_hook(ViewBuilder& builder, DownloadHook hook) {
  builder.download_hook = std::move(hook);
}
void set_view_event_hook(ViewBuilder& builder, ViewEventHook hook) {
  builder.view_event_hook = std::move(hook);
}
void enable_tab_tools(ViewBuilder& builder, TabTools tools) {
  builder.tab_tools = std::move(tools);
}

Result<View> add_child_view(const Window& window, ViewBuilder builder, LogicalPosition position,
                            LogicalSize size) {
  auto& core = window.app().core();
  const LogicalRect bounds{position.x, position.y, size.width, size.height};
  // The builder is moved into the step, and its hooks are copied from there into the record.
  return detail::query_on_main(core, [&core, window, bounds, builder = std::move(builder)]() -> Result<View> {
    const auto* record = core.registry.window(window.id());
    if (record == nullptr) return make_error("window `" + window.label() + "` not found");
    // A label needs to be unique only within one window; two windows may each hold a view with the
    // same label.
    if (core.registry.view_in_window(window.id(), builder.label) != nullptr) {
      return make_error("a view with label `" + builder.label + "` already exists in window `" +
                        window.label() + "`");
    }
    // The id is taken before the backend is asked, so a failed create uses up an id but adds no
    // record.
    const auto id = core.registry.next_id();
    const auto spec = make_spec(core, builder, *record, id, bounds);
    // The backend creates the view before the record is added, so after a failure no record points
    // at a view that does not exist.
    if (auto made = core.backend().create_view(window.id(), spec); !made) return made.error();
    core.registry.add_view(detail::ViewRecord{id, builder.label, window.id(), window.label(),
                                              builder.navigation_hook, builder.new_window_hook,
                                              builder.title_hook, builder.download_hook,
                                              builder.view_event_hook});
    return View(core.ref(), builder.label, window.label(), id);
  });
}

Result<std::vector<View>> list_child_views(const Window& window) {
  auto& core = window.app().core();
  return detail::query_on_main(core, [&core, window]() -> Result<std::vector<View>> {
    const auto* record = core.registry.window(window.id());
    if (record == nullptr) return make_error("window `" + window.label() + "` not found");
    std::vector<View> views;
    // Ids the window still lists whose view record is gone are skipped rather than reported.
    for (const auto id : record->views) {
      const auto* view = core.registry.view(id);
      if (view != nullptr) views.emplace_back(core.ref(), view->label, view->window_label, id);
    }
    return views;
  });
}

std::optional<View> find_view(const AppRef& app, std::string_view label) {
  auto& core = app.core();
  auto found = detail::call_on_main(core, [&core, name = std::string(label)]() -> std::optional<View> {
    // Searches by label across all windows, unlike the per-window check in add_child_view.
    const auto* record = core.registry.view_by_label(name);
    if (record == nullptr) return std::nullopt;
    return View(core.ref(), record->label, record->window_label, record->id);
  });
  return found ? std::move(*found) : std::nullopt;
}

Status set_view_bounds(const View& view, LogicalRect bounds) {
  return post_view_op(view, [bounds](backend::Backend& b, backend::ViewId id) {
    return b.set_view_bounds(id, bounds);
  });
}

Status show_child_view(const View& view) { return view_op(view, backend::ViewOp::Show); }
Status hide_child_view(const View& view) { return view_op(view, backend::ViewOp::Hide); }
Status focus_child_view(const View& view) { return view_op(view, backend::ViewOp::Focus); }
Status print_view(const View& view) { return view_op(view, backend::ViewOp::Print); }
Status reload_view(const View& view) {
  return view_op(view, backend::ViewOp::Reload);
}
Status end_view_process(const View& view) { return view_op(view, backend::ViewOp::EndProcess); }

Status run_script(const View& view, std::string script) {
  return post_view_op(view, [script = std::move(script)](backend::Backend& b, backend::ViewId id) {
    return b.eval_script(id, script);
  });
}

Status navigate_view(const View& view, const Url& url) {
  // The URL is turned into text with href() on the calling thread, so the posted step carries only
  // the string.
  return post_view_op(view, [href = url.href()](backend::Backend& b, backend::ViewId id) {
    return b.load_url(id, href);
  });
}

void ask_view_activity(const View& view, ActivityAnswer answer) {
  auto& core = view.app().core();
  (void)detail::post_to_main(core, [&core, view, answer = std::move(answer)]() -> Status {
    if (core.registry.view(view.id()) == nullptr) {
      // Later, as the backend would answer, so the caller never sees it run inside its own call.
      (void)core.backend().post([answer, view] { answer(view_gone(view)); });
      return {};
    }
    core.backend().view_activity(view.id(), answer);
    return {};
  });
}

Status close_view(const View& view) {
  auto& core = view.app().core();
  return detail::post_to_main(core, [&core, view]() -> Status {
    if (core.registry.view(view.id()) == nullptr) return view_gone(view);
    if (auto closed = core.backend().view_op(view.id(), backend::ViewOp::Close); !closed) {
      return closed;  // the view lives on, so it keeps its label
    }
    // Removing the record also drops the view's hooks, so CoreSink ignores any later events for
    // this id.
    core.registry.remove_view(view.id());
    return {};
  });
}

}  // namespace fw
