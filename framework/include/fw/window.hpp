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
  // Ctrl+Q in this window asks the application to exit, like exit_app(app, 0); the key never
  // reaches the window's pages.
  bool quit_shortcut = false;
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
// Minimises the window; a hidden one is shown minimised, in the taskbar.
Status minimize_window(const Window& window);
// A count on the application's launcher/dock icon; nothing clears it.
Status set_app_badge(const Window& window, std::optional<std::int64_t> count);
// True while the window is shown; a minimised window counts as shown.
Result<bool> window_visible(const Window& window);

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

// What happens to a view's top-level page and to the process behind it. Loads that a newer
// navigation cancelled, and navigations that the view's hooks refused or turned into downloads,
// are not failures and raise nothing.
struct LoadCommitted {
  std::string url;
  int status = 0;  // the HTTP status of the page's answer; 0 where there is none
  // The hook may set a page to show in place of the answer (a server error, say); the view's
  // address stays the answer's.
  std::optional<std::string> error_page = std::nullopt;
};

struct LoadFinished {
  std::string url;  // finished and shown; a failed load raises LoadFailed instead
};

enum class LoadError {
  Network,  // name resolution, a refused or reset connection, a timeout, no route
  Tls,      // the secure connection failed or the certificate was refused
  Other,
};

// Why a certificate was refused, as bits of LoadFailed::certificate_problems.
enum CertificateProblem : unsigned {
  kUnknownIssuer = 1U << 0,
  kWrongHost = 1U << 1,
  kNotYetValid = 1U << 2,
  kExpired = 1U << 3,
  kRevoked = 1U << 4,
  kInsecureAlgorithm = 1U << 5,
  kOtherCertificateProblem = 1U << 6,
};

struct LoadFailed {
  std::string url;
  LoadError error = LoadError::Other;
  std::string message;                // the engine's own words, for a log
  unsigned certificate_problems = 0;  // a refused certificate; never accepted
  // The hook may set a page to show in place of the engine's error page; the view's address
  // stays the failed one.
  std::optional<std::string> error_page;
};

enum class ProcessEnd { Crashed, MemoryLimit, Killed };

// The view's page is gone with its process; the view stays blank until it loads again.
struct ProcessEnded {
  ProcessEnd reason = ProcessEnd::Crashed;
};

// The engine's verdict on the view's process: it stopped answering, or answers again.
struct ProcessResponsive {
  bool responsive = true;
};

using ViewEvent =
    std::variant<LoadCommitted, LoadFinished, LoadFailed, ProcessEnded, ProcessResponsive>;

class View;

using NavigationHook = std::function<bool(const Url&)>;
using NewWindowHook = std::function<NewWindowResponse(const Url&, const WindowFeatures&)>;
using TitleHook = std::function<void(const View&, const std::string&)>;
using DownloadHook = std::function<bool(const View&, DownloadEvent&)>;
using ViewEventHook = std::function<void(const View&, ViewEvent&)>;

// What a browser tab gives a page: find in page (Ctrl+F), zoom kept per host across runs
// (Ctrl+plus, Ctrl+minus, Ctrl+0, Ctrl+wheel), back and forward (Alt+Left, Alt+Right, the
// mouse's side buttons), and a link menu with no items that open windows and one that hands
// http(s) links to the system opener. The texts are the app's own words.
struct TabTools {
  std::string match_of;         // between the two numbers of "3 of 12"
  std::string no_matches;       // the count when nothing matches
  std::string open_in_browser;  // the link menu's item
  bool operator==(const TabTools&) const = default;
};

struct ViewBuilder {
  std::string label;
  ViewContent content;
  std::vector<InitScript> init_scripts;
  bool drop_handler = true;
  NavigationHook navigation_hook;
  NewWindowHook new_window_hook;
  TitleHook title_hook;
  DownloadHook download_hook;
  ViewEventHook view_event_hook;
  std::optional<TabTools> tab_tools;
};

ViewBuilder new_view_builder(std::string label, ViewContent content);
void add_init_script(ViewBuilder& builder, std::string source, bool top_frame_only = true);
void disable_drop_handler(ViewBuilder& builder);
void set_navigation_hook(ViewBuilder& builder, NavigationHook hook);
void set_new_window_hook(ViewBuilder& builder, NewWindowHook hook);
void set_title_hook(ViewBuilder& builder, TitleHook hook);
void set_download_hook(ViewBuilder& builder, DownloadHook hook);
void set_view_event_hook(ViewBuilder& builder, ViewEventHook hook);
void enable_tab_tools(ViewBuilder& builder, TabTools tools);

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
// Loads the view's current address again; also brings back a view whose process ended.
Status reload_view(const View& view);
// Ends the view's web process, as for a page that stopped answering; it then reports
// ProcessEnded and stays blank until it loads again.
Status end_view_process(const View& view);
Status close_view(const View& view);
Status print_view(const View& view);

// What a view's page is doing that its user would miss if the page went away.
struct ViewActivity {
  bool playing_audio = false;
  bool typed_input = false;  // a form field holds text the user typed since the page loaded
};
using ActivityAnswer = std::function<void(Result<ViewActivity>)>;
// Asks the view's page; `answer` runs once, later, on the main thread, with an error when the
// view is gone or its page could not answer. Never runs once the loop has stopped.
void ask_view_activity(const View& view, ActivityAnswer answer);

}  // namespace fw
