#pragma once
// Windows and their child web views, addressed by label. Every operation runs on the main
// thread: from another thread, queries and creations wait for the answer, the rest return at once.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fw/app.hpp"
#include "fw/result.hpp"
#include "fw/url.hpp"

namespace fw {

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPosition&) const = default;
};

struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const LogicalRect&) const = default;
};

// ---- windows ----

struct WindowBuilder {
  std::string label;
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalSize> min_inner_size;
  bool visible = true;
};

class Window {
 public:
  Window(AppRef app, std::string label, std::uint64_t id)
      : m_app(std::move(app)), m_label(std::move(label)), m_id(id) {}
  [[nodiscard]] const AppRef& app() const { return m_app; }
  [[nodiscard]] const std::string& label() const { return m_label; }
  [[nodiscard]] std::uint64_t id() const { return m_id; }

 private:
  AppRef m_app;
  std::string m_label;
  std::uint64_t m_id;
};

// Shared by every copy of one close-request event; veto_close marks it refused.
struct CloseRequest {
  bool vetoed = false;
};

struct WindowEvent {
  enum class Kind { Resized, ScaleFactorChanged, CloseRequested, Moved, Focused, Destroyed, ThemeChanged, DragDrop };
  Kind kind = Kind::Resized;
  PhysicalSize size;        // Resized, ScaleFactorChanged
  double scale_factor = 1;  // ScaleFactorChanged
  bool focused = false;     // Focused
  std::shared_ptr<CloseRequest> close_request;  // CloseRequested
};

void veto_close(const WindowEvent& event);

Result<Window> build_window(const AppRef& app, WindowBuilder builder);
std::optional<Window> find_window(const AppRef& app, std::string_view label);
std::vector<Window> list_windows(const AppRef& app);
Result<PhysicalSize> read_window_size(const Window& window);
Result<double> read_scale_factor(const Window& window);
Status show_window(const Window& window);
Status hide_window(const Window& window);
Status focus_window(const Window& window);
Status unminimize_window(const Window& window);
// A count on the application's launcher/dock icon; nothing clears it.
Status set_app_badge(const Window& window, std::optional<std::int64_t> count);

// ---- views ----

struct ViewContent {
  enum class Kind { BuiltIn, External };
  Kind kind = Kind::BuiltIn;
  std::string value;  // a built-in page path ("rail.html") or an absolute URL's href
  static ViewContent built_in(std::string path) { return {Kind::BuiltIn, std::move(path)}; }
  static ViewContent external(const Url& url) { return {Kind::External, url.href()}; }
};

struct InitScript {
  std::string source;
  bool top_frame_only = true;
};

enum class NewWindowResponse { Allow, Deny };

struct WindowFeatures {
  std::optional<LogicalSize> size;
  std::optional<LogicalPosition> position;
};

// The file is saved at `destination` or, when that name is taken, at the first free
// "name (1).ext", "name (2).ext", ... beside it: an existing file is never written over.
struct DownloadRequested {
  Url url;
  std::filesystem::path destination;  // the hook may replace it
};

struct DownloadFinished {
  Url url;
  std::optional<std::filesystem::path> path;  // the file really written
  bool success = false;
};

using DownloadEvent = std::variant<DownloadRequested, DownloadFinished>;

class View;

using NavigationHook = std::function<bool(const Url&)>;
using NewWindowHook = std::function<NewWindowResponse(const Url&, const WindowFeatures&)>;
using TitleHook = std::function<void(const View&, const std::string&)>;
using DownloadHook = std::function<bool(const View&, DownloadEvent&)>;

struct ViewBuilder {
  std::string label;
  ViewContent content;
  std::vector<InitScript> init_scripts;
  bool drop_handler = true;
  NavigationHook navigation_hook;
  NewWindowHook new_window_hook;
  TitleHook title_hook;
  DownloadHook download_hook;
};

ViewBuilder new_view_builder(std::string label, ViewContent content);
void add_init_script(ViewBuilder& builder, std::string source, bool top_frame_only = true);
void disable_drop_handler(ViewBuilder& builder);
void set_navigation_hook(ViewBuilder& builder, NavigationHook hook);
void set_new_window_hook(ViewBuilder& builder, NewWindowHook hook);
void set_title_hook(ViewBuilder& builder, TitleHook hook);
void set_download_hook(ViewBuilder& builder, DownloadHook hook);

class View {
 public:
  View(AppRef app, std::string label, std::string window_label, std::uint64_t id)
      : m_app(std::move(app)),
        m_label(std::move(label)),
        m_window_label(std::move(window_label)),
        m_id(id) {}
  [[nodiscard]] const AppRef& app() const { return m_app; }
  [[nodiscard]] const std::string& label() const { return m_label; }
  [[nodiscard]] const std::string& window_label() const { return m_window_label; }
  [[nodiscard]] std::uint64_t id() const { return m_id; }

 private:
  AppRef m_app;
  std::string m_label;
  std::string m_window_label;
  std::uint64_t m_id;
};

// Fails when the window already holds a view with that label.
Result<View> add_child_view(const Window& window, ViewBuilder builder, LogicalPosition position,
                            LogicalSize size);
Result<std::vector<View>> list_child_views(const Window& window);
std::optional<View> find_view(const AppRef& app, std::string_view label);
Status set_view_bounds(const View& view, LogicalRect bounds);
Status show_child_view(const View& view);
Status hide_child_view(const View& view);
Status focus_child_view(const View& view);
Status run_script(const View& view, std::string script);
Status navigate_view(const View& view, const Url& url);
Status close_view(const View& view);
Status print_view(const View& view);

}  // namespace fw
