// Tray icons: unique ids, kept with their hooks until the application ends.
#include "core/app_core.hpp"
#include "core/main_thread.hpp"
#include "fw/tray.hpp"

namespace fw {
namespace {

// Runs op on the main thread after checking there that the tray id is still registered; otherwise
// the result is an error that names the id.
template <class Op>
Status post_tray_op(const TrayIcon& tray, Op op) {
  auto& core = tray.app().core();
  // The tray is captured by value, so the step keeps its own copy of the id.
  return detail::post_to_main(core, [&core, tray, op]() -> Status {
    if (core.registry.tray(tray.id()) == nullptr) {
      return make_error("tray icon `" + tray.id() + "` not found");
    }
    return op(core.backend(), tray.id());
  });
}

}  // namespace

TrayBuilder new_tray_builder(std::string id) {
  TrayBuilder builder;
  builder.id = std::move(id);
  return builder;
}

Result<TrayIcon> build_tray(const AppRef& app, TrayBuilder builder) {
  auto& core = app.core();
  return detail::query_on_main(core, [&core, builder = std::move(builder)]() -> Result<TrayIcon> {
    // Tray ids are unique across the application: a second tray with the same id fails before the
    // backend sees it.
    if (core.registry.tray(builder.id) != nullptr) {
      return make_error("a tray icon with id `" + builder.id + "` already exists");
    }
    const backend::TraySpec spec{builder.id, builder.icon, builder.tooltip,
                                 builder.menu_on_left_click, builder.menu};
    // The backend creates the icon before the record is added, so a failed create leaves the
    // registry unchanged and the id free.
    if (auto made = core.backend().create_tray(spec); !made) return made.error();
    // Only the hooks are kept in the registry; the icon, tooltip and menu go to the backend alone.
    core.registry.add_tray(detail::TrayRecord{builder.id, builder.menu_hook, builder.icon_hook});
    return TrayIcon(core.ref(), builder.id);
  });
}

std::optional<TrayIcon> find_tray(const AppRef& app, std::string_view id) {
  auto& core = app.core();
  auto found = detail::call_on_main(core, [&core, key = std::string(id)]() -> std::optional<TrayIcon> {
    if (core.registry.tray(key) == nullptr) return std::nullopt;
    return TrayIcon(core.ref(), key);
  });
  // An empty result from call_on_main also gives nullopt, the same as an unknown id.
  return found ? std::move(*found) : std::nullopt;
}

Status set_tray_menu(const TrayIcon& tray, Menu menu) {
  return post_tray_op(tray, [menu = std::move(menu)](backend::Backend& b, const std::string& id) {
    return b.set_tray_menu(id, menu);
  });
}

Status set_tray_tooltip(const TrayIcon& tray, std::string tooltip) {
  return post_tray_op(tray, [tooltip = std::move(tooltip)](backend::Backend& b, const std::string& id) {
    return b.set_tray_tooltip(id, tooltip);
  });
}

Status set_tray_menu_on_left_click(const TrayIcon& tray, bool enabled) {
  return post_tray_op(tray, [enabled](backend::Backend& b, const std::string& id) {
    return b.set_tray_menu_on_left_click(id, enabled);
  });
}

}  // namespace fw
