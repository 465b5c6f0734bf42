// Windows: made, found and driven on the main thread.
#include "core/app_core.hpp"
#include "core/main_thread.hpp"
#include "fw/window.hpp"

namespace fw {
namespace {

// Error for a window whose id is no longer in the registry, named by its label.
Error window_gone(const Window& window) {
  return make_error("window `" + window.label() + "` not found");
}

// Runs op(id) on the main thread while the window still exists; returns at once.
template <class Op>
Status post_window_op(const Window& window, Op op) {
  auto& core = window.app().core();
  // The Window is captured by value so the posted task keeps its own handle after this call has
  // returned.
  return detail::post_to_main(core, [&core, window, op]() -> Status {
    // The registry check runs inside the posted task, not before posting, so a window closed
    // between the call and the task's run is reported as gone instead of reaching the backend with
    // a stale id.
    if (core.registry.window(window.id()) == nullptr) return window_gone(window);
    return op(core.backend(), window.id());
  });
}

Status window_op(const Window& window, backend::WindowOp op) {
  // Adapts a fixed WindowOp to the (backend, id) form post_window_op expects; the show, hide,
  // focus and minimize calls below differ only in the op they pass.
  return post_window_op(window, [op](backend::Backend& b, backend::WindowId id) {
    return b.window_op(id, op);
  });
}

}  // namespace

void veto_close(const WindowEvent& event) {
  // Only an event that carries a close request can be vetoed; on any other event this does
  // nothing.
  if (event.close_request) event.close_request->vetoed = true;
}

Result<Window> build_window(const AppRef& app, WindowBuilder builder) {
  auto& core = app.core();
  return detail::query_on_main(core, [&core, builder = std::move(builder)]() -> Result<Window> {
    // Labels are unique; a duplicate is refused before next_id is called.
    if (core.registry.window_by_label(builder.label) != nullptr) {
      return make_error("a window with label `" + builder.label + "` already exists");
    }
    const auto id = core.registry.next_id();
    // The record is added only after the backend has made the window, so a backend failure leaves
    // the registry unchanged and the label free.
    if (auto made = core.backend().create_window(id, builder); !made) return made.error();
    core.registry.add_window(detail::WindowRecord{id, builder.label, {}});
    return Window(core.ref(), builder.label, id);
  });
}

std::optional<Window> find_window(const AppRef& app, std::string_view label) {
  auto& core = app.core();
  // The label is copied into an owned string so the task holds its own text, not a view of the
  // caller's.
  auto found = detail::call_on_main(core, [&core, name = std::string(label)]() -> std::optional<Window> {
    const auto* record = core.registry.window_by_label(name);
    if (record == nullptr) return std::nullopt;
    return Window(core.ref(), record->label, record->id);
  });
  // When call_on_main yields nothing, the window counts as not found.
  return found ? std::move(*found) : std::nullopt;
}

std::vector<Window> list_windows(const AppRef& app) {
  auto& core = app.core();
  auto found = detail::call_on_main(core, [&core] {
    std::vector<Window> windows;
    for (const auto& [id, record] : core.registry.windows()) {
      windows.emplace_back(core.ref(), record.label, id);
    }
    return windows;
  });
  // When call_on_main yields nothing, the result is an empty list.
  return found ? std::move(*found) : std::vector<Window>{};
}

Result<PhysicalSize> read_window_size(const Window& window) {
  auto& core = window.app().core();
  return detail::query_on_main(core, [&core, window]() -> Result<PhysicalSize> {
    // The same presence check as in post_window_op, but here the caller gets back either the error
    // or the backend's answer.
    if (core.registry.window(window.id()) == nullptr) return window_gone(window);
    return core.backend().window_inner_size(window.id());
  });
}

Result<double> read_scale_factor(const Window& window) {
  auto& core = window.app().core();
  return detail::query_on_main(core, [&core, window]() -> Result<double> {
    if (core.registry.window(window.id()) == nullptr) return window_gone(window);
    return core.backend().window_scale_factor(window.id());
  });
}

Result<bool> window_visible(const Window& window) {
  auto& core = window.app().core();
  return detail::query_on_main(core, [&core, window]() -> Result<bool> {
    if (core.registry.window(window.id()) == nullptr) return window_gone(window);
    return core.backend().window_visible(window.id());
  });
}

Status show_window(const Window& window) { return window_op(window, backend::WindowOp::Show); }
Status hide_window(const Window& window) { return window_op(window, backend::WindowOp::Hide); }
Status focus_window(const Window& window) { return window_op(window, backend::WindowOp::Focus); }
Status unminimize_window(const Window& window) {
  return window_op(window, backend::WindowOp::Unminimize);
}

Status minimize_window(const Window& window) {
  return window_op(window, backend::WindowOp::Minimize);
}

// Goes through post_window_op directly because it passes a count besides the id; an empty count
// goes to the backend as it is.
Status set_app_badge(const Window& window, std::optional<std::int64_t> count) {
  return post_window_op(window, [count](backend::Backend& b, backend::WindowId id) {
    return b.set_badge(id, count);
  });
}

}  // namespace fw
