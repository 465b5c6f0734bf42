// Menu items are made on the main thread, where the platform can refuse them.
#include "core/app_core.hpp"
#include "core/main_thread.hpp"
#include "fw/tray.hpp"

namespace fw {
namespace {

// Runs the backend's creation on the main thread and waits for it. The caller gets back the same
// item it passed in, or the backend's refusal, or an error when the event loop is not running; the
// value the backend returns on success is not used.
Result<MenuItem> make_item(const AppRef& app, MenuItem item) {
  auto& core = app.core();
  return detail::query_on_main(core, [&core, item = std::move(item)]() -> Result<MenuItem> {
    if (auto made = core.backend().create_menu_item(item); !made) return made.error();
    return item;
  });
}

}  // namespace

Result<MenuItem> new_menu_item(const AppRef& app, std::string id, std::string text, bool enabled,
                               std::optional<std::string> accelerator) {
  return make_item(app, MenuItem{MenuItem::Kind::Normal, std::move(id), std::move(text), enabled,
                                 false, std::move(accelerator)});
}

Result<MenuItem> new_check_item(const AppRef& app, std::string id, std::string text, bool enabled,
                                bool checked, std::optional<std::string> accelerator) {
  return make_item(app, MenuItem{MenuItem::Kind::Check, std::move(id), std::move(text), enabled,
                                 checked, std::move(accelerator)});
}

Result<MenuItem> new_separator(const AppRef& app) {
  return make_item(app, MenuItem{MenuItem::Kind::Separator, {}, {}, true, false, std::nullopt});
}

// Nothing here reaches the backend, since the items only become a Menu. The step still runs on the
// main thread, so it fails the same way when the loop is not running.
Result<Menu> new_menu(const AppRef& app, std::vector<MenuItem> items) {
  auto& core = app.core();
  return detail::query_on_main(core, [items = std::move(items)]() -> Result<Menu> {
    return Menu{items};
  });
}

// Appends locally, without the main thread or the backend, and always succeeds.
Status append_menu_item(Menu& menu, MenuItem item) {
  menu.items.push_back(std::move(item));
  return {};
}

}  // namespace fw
