#pragma once
// The tray icon and its menu. Menus are plain values built item by item; items are made on the
// main thread (a caller elsewhere waits), so a platform that cannot make one reports it.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fw/app.hpp"
#include "fw/result.hpp"

namespace fw {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
  bool operator==(const Image&) const = default;
};

Result<Image> decode_png(std::span<const std::uint8_t> bytes);

struct MenuItem {
  enum class Kind { Normal, Check, Separator };
  Kind kind = Kind::Normal;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> accelerator;
  bool operator==(const MenuItem&) const = default;
};

struct Menu {
  std::vector<MenuItem> items;
  bool operator==(const Menu&) const = default;
};

Result<MenuItem> new_menu_item(const AppRef& app, std::string id, std::string text, bool enabled,
                               std::optional<std::string> accelerator = std::nullopt);
Result<MenuItem> new_check_item(const AppRef& app, std::string id, std::string text, bool enabled,
                                bool checked, std::optional<std::string> accelerator = std::nullopt);
Result<MenuItem> new_separator(const AppRef& app);
Result<Menu> new_menu(const AppRef& app, std::vector<MenuItem> items);
Status append_menu_item(Menu& menu, MenuItem item);

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Left, Right, Middle };
  enum class ButtonState { Up, Down };
  Kind kind = Kind::Click;
  Button button = Button::Left;
  ButtonState state = ButtonState::Up;
  std::string id;  // the tray icon's id
};

struct MenuEvent {
  std::string id;  // the clicked item's id
};

using TrayMenuHook = std::function<void(const AppRef&, const MenuEvent&)>;
using TrayIconHook = std::function<void(const AppRef&, const TrayIconEvent&)>;

struct TrayBuilder {
  std::string id;
  std::optional<Image> icon;
  std::string tooltip;
  bool menu_on_left_click = true;
  std::optional<Menu> menu;
  TrayMenuHook menu_hook;
  TrayIconHook icon_hook;
};

class TrayIcon {
 public:
  TrayIcon(AppRef app, std::string id) : m_app(std::move(app)), m_id(std::move(id)) {}
  [[nodiscard]] const AppRef& app() const { return m_app; }
  [[nodiscard]] const std::string& id() const { return m_id; }

 private:
  AppRef m_app;
  std::string m_id;
};

TrayBuilder new_tray_builder(std::string id);
// The icon stays registered under its id until the application ends.
Result<TrayIcon> build_tray(const AppRef& app, TrayBuilder builder);
std::optional<TrayIcon> find_tray(const AppRef& app, std::string_view id);
Status set_tray_menu(const TrayIcon& tray, Menu menu);
Status set_tray_tooltip(const TrayIcon& tray, std::string tooltip);
Status set_tray_menu_on_left_click(const TrayIcon& tray, bool enabled);

}  // namespace fw
