/*
 * Implements backend::Backend for GTK. attach starts the toolkit and builds the shared web
 * context, zoom store, download and network hooks, memory guard and desktop services; windows and
 * views then live in id-keyed maps, and each per-id operation looks its id up and fails with "no
 * such window" or "no such view" when absent. Events leave through m_sink, a shared pointer to the
 * sink pointer: the destructor nulls it first, and lambdas and callbacks holding a copy check it
 * before calling. Window closes, timers and startup notices are all driven from the GTK main loop.
 */
#include "gtk/gtk_backend.hpp"

#include <gtk/gtk.h>

#include <array>
#include <string>
#include <utility>

#include "core/paths/user_dirs.hpp"
#include "glib/handles.hpp"
#include "gtk/downloads.hpp"
#include "gtk/memory_limits.hpp"
#include "gtk/page_activity.hpp"
#include "gtk/spell_checking.hpp"
#include "gtk/startup_notice.hpp"
#include "gtk/window_icon.hpp"

namespace fw::gtk {
namespace {

// The lookup failures returned by the per-id methods below.
Error no_window() { return make_error("no such window"); }
Error no_view() { return make_error("no such view"); }
Error not_available() { return make_error("not available"); }

// Beside the app's other settings; with no home folder at all, under the root.
std::filesystem::path zoom_levels_file(const std::string& identifier) {
  // With a config home of /h/.config and identifier "org.ex.app" this gives
  // /h/.config/org.ex.app/zoom.json.
  const auto base = detail::config_home();
  return (base ? *base : std::filesystem::path("/")) / identifier / "zoom.json";
}

// Docks match windows to the desktop entry by the identifier: WM_CLASS on X11 (both parts), the
// app id (the program name) on Wayland. GTK would capitalise the class unless its command line
// names one, so it gets one.
bool start_toolkit(const std::string& identifier) {
  // An empty identifier starts GTK with no arguments, leaving its default program name and class.
  if (identifier.empty()) return gtk_init_check(nullptr, nullptr) == TRUE;
  g_set_prgname(identifier.c_str());
  std::string program = identifier;
  std::string program_class = "--class=" + identifier;
  // argv points into local copies because gtk_init_check may rewrite argc and argv as it removes
  // the options it consumes; argc 2 leaves out the closing null.
  std::array<char*, 3> args{program.data(), program_class.data(), nullptr};
  int argc = 2;
  char** argv = args.data();
  return gtk_init_check(&argc, &argv) == TRUE;
}

}  // namespace

// The sink is nulled before anything else so any callback reached during teardown sees no sink;
// the signal connections and timers then go so no GLib handler reaches the half-destroyed backend.
GtkBackend::~GtkBackend() {
  *m_sink = nullptr;
  m_downloads.disconnect();
  m_network.disconnect();
  m_timers.clear();
  // The last reference to an app may go on a worker; widgets are only ever freed on the main
  // thread, so hand them over.
  struct Natives {
    std::optional<WebContext> web;
    std::map<backend::WindowId, std::unique_ptr<NativeWindow>> windows;
    std::map<backend::ViewId, std::unique_ptr<NativeView>> views;
    std::unique_ptr<linux_desktop::DesktopServices> desktop;
  };
  // All native owners are gathered into one heap object that can be moved into a task posted to
  // the main context.
  auto natives = std::make_unique<Natives>();
  natives->web = std::move(m_web);
  natives->windows = std::move(m_windows);
  natives->views = std::move(m_views);
  natives->desktop = std::move(m_desktop);
  if (is_main_thread()) {
    // Views go before the windows that hold their widgets, the same order close_window uses; the
    // web context and desktop services are freed when `natives` leaves scope.
    natives->views.clear();
    natives->windows.clear();
    return;
  }
  // The lambda owns `natives`, so everything in it is freed on the main thread when the posted
  // task is dropped.
  post_to_main_context([dropped = std::move(natives)] {});
}

Status GtkBackend::attach(backend::EventSink& sink, const AppContext& context) {
  m_loop.claim_current_thread();
  const auto& identifier = context.app_config.identifier;
  if (!start_toolkit(identifier)) return make_error("cannot open a display");
  *m_sink = &sink;
  // An empty identifier falls back to "fw-app" both here and for the zoom file.
  m_web.emplace(identifier.empty() ? std::string("fw-app") : identifier, m_sink);
  set_up_spell_checking(m_web->get());
  m_zoom = std::make_shared<detail::ZoomLevels>(
      zoom_levels_file(identifier.empty() ? std::string("fw-app") : identifier));
  m_downloads = Connection(m_web->get(), "download-started", &GtkBackend::on_download_started, this);
  m_memory_guard.emplace(kWebProcessCeilingBytes, kWebProcessCeilingCheck);
  set_default_window_icon(context.default_window_icon);
  m_network = Connection(g_network_monitor_get_default(), "network-changed",
                         &GtkBackend::on_network_changed, this);
  // Each desktop callback holds its own copy of the handle and checks it before reaching the sink.
  const SinkHandle target = m_sink;
  linux_desktop::DesktopCallbacks callbacks{
      [target](const TrayIconEvent& event) {
        if (*target != nullptr) (*target)->tray_icon_event(event);
      },
      [target](const std::string& tray, const MenuEvent& event) {
        if (*target != nullptr) (*target)->tray_menu_event(tray, event);
      },
      // The sink is cleared first when the backend goes, so `this` is only reached while it lives.
      [this, target](const std::string& click, const std::string& token) {
        if (*target != nullptr) notification_clicked(click, token);
      },
      [target](bool present) {
        if (*target != nullptr) (*target)->tray_host_changed(present);
      }};
  m_desktop = std::make_unique<linux_desktop::DesktopServices>(
      linux_desktop::DesktopIdentity{context.app_config.product_name, identifier,
                                     identifier + ".desktop"},
      std::move(callbacks));
  return {};
}

bool GtkBackend::is_main_thread() const { return m_loop.is_main_thread(); }
bool GtkBackend::post(std::function<void()> task) { return m_loop.post(std::move(task)); }
int GtkBackend::run(std::function<void()> on_ready) {
  return m_loop.run([on_ready = std::move(on_ready)] {
    on_ready();
    // A start that shows no window (a hidden start) ends the launcher's feedback here; when a
    // window was mapped, GTK has done so already and this does nothing.
    gdk_notify_startup_complete();
  });
}
void GtkBackend::quit(int code) { m_loop.quit(code); }

Status GtkBackend::create_window(backend::WindowId id, const WindowBuilder& spec) {
  if (*m_sink == nullptr) return make_error("the backend is not attached");
  if (m_windows.contains(id)) return make_error("a window with this id exists");
  // The close is posted rather than run here, so the NativeWindow is never erased from inside its
  // own callback.
  auto on_closed = [this, id] { (void)m_loop.post([this, id] { close_window(id); }); };
  m_windows.emplace(id, std::make_unique<NativeWindow>(id, spec, m_sink, std::move(on_closed)));
  return {};
}

void GtkBackend::close_window(backend::WindowId id) {
  // Views of the window are removed before the window itself.
  std::erase_if(m_views, [id](const auto& entry) { return entry.second->window() == id; });
  m_windows.erase(id);
}

Result<PhysicalSize> GtkBackend::window_inner_size(backend::WindowId id) {
  const auto* window = native_window(id);
  if (window == nullptr) return no_window();
  return window->inner_size();
}

Result<double> GtkBackend::window_scale_factor(backend::WindowId id) {
  const auto* window = native_window(id);
  if (window == nullptr) return no_window();
  return window->scale_factor();
}

Status GtkBackend::window_op(backend::WindowId id, backend::WindowOp op) {
  auto* window = native_window(id);
  if (window == nullptr) return no_window();
  // Only Show and Focus take a pending startup notice; the first one carries it to its window and
  // clears it, so a later end_activation finds no match and does nothing.
  const bool raises = op == backend::WindowOp::Show || op == backend::WindowOp::Focus;
  if (raises && m_pending_activation) {
    carry_startup_notice(window->window(), *m_pending_activation);
    m_pending_activation.reset();
  }
  window->apply(op);
  return {};
}

void GtkBackend::begin_activation(const backend::StartupNotice& notice) {
  // A notice no window took is completed before a newer one replaces it, so its launcher feedback
  // does not linger.
  if (m_pending_activation) complete_startup(*m_pending_activation);
  m_pending_activation = notice;
}

void GtkBackend::end_activation(const backend::StartupNotice& notice) {
  if (m_pending_activation != notice) return;  // a window took it, or a later start replaced it
  complete_startup(notice);
  m_pending_activation.reset();
}

// The notice stays pending while the sink handles the click, so a window the handler shows or
// focuses receives the token; end_activation then completes it only if no window took it.
void GtkBackend::notification_clicked(const std::string& click, const std::string& token) {
  // The server's token stands for both kinds of launcher feedback: GTK takes it as a startup id
  // on X11 and as an activation token on Wayland.
  const backend::StartupNotice notice{token, token};
  // An empty notice carries nothing, so the click is passed on without pending a notice.
  if (!notice.empty()) begin_activation(notice);
  (*m_sink)->notification_clicked(click);
  if (!notice.empty()) end_activation(notice);
}

Status GtkBackend::set_badge(backend::WindowId id, std::optional<std::int64_t> count) {
  if (native_window(id) == nullptr) return no_window();
  if (m_desktop) return m_desktop->set_badge(count);
  return not_available();
}

Result<bool> GtkBackend::window_visible(backend::WindowId id) {
  const auto* window = native_window(id);
  if (window == nullptr) return no_window();
  return gtk_widget_get_visible(GTK_WIDGET(window->window())) != 0;
}

Status GtkBackend::create_view(backend::WindowId window, const backend::ViewSpec& spec) {
  auto* parent = native_window(window);
  if (parent == nullptr) return no_window();
  if (m_views.contains(spec.id)) return make_error("a view with this id exists");
  // m_web is set here, because a parent window exists only after create_window passed its attached
  // check.
  auto view = std::make_unique<NativeView>(spec, window, m_web->get(), m_web->settings(), m_sink);
  if (spec.tab_tools) {
    // The link handler checks the sink handle, so it opens nothing once the backend is gone.
    view->add_tab_controls(*spec.tab_tools, m_zoom, [this, alive = m_sink](const std::string& url) {
      if (*alive != nullptr) (void)open_external(url);
    });
  }
  parent->place(view->widget(), spec.bounds);
  m_views.emplace(spec.id, std::move(view));
  return {};
}

Status GtkBackend::view_op(backend::ViewId id, backend::ViewOp op) {
  auto* view = native_view(id);
  if (view == nullptr) return no_view();
  // Close erases the view here; every other op is handed to the view itself.
  if (op == backend::ViewOp::Close) {
    m_views.erase(id);
    return {};
  }
  view->apply(op);
  return {};
}

Status GtkBackend::set_view_bounds(backend::ViewId id, LogicalRect bounds) {
  auto* view = native_view(id);
  if (view == nullptr) return no_view();
  // The view's window is looked up too, since the widget is moved inside that window.
  auto* window = native_window(view->window());
  if (window == nullptr) return no_window();
  window->move(view->widget(), bounds);
  return {};
}

Status GtkBackend::load_url(backend::ViewId id, const std::string& url) {
  auto* view = native_view(id);
  if (view == nullptr) return no_view();
  view->load(url);
  return {};
}

Status GtkBackend::eval_script(backend::ViewId id, const std::string& script) {
  auto* view = native_view(id);
  if (view == nullptr) return no_view();
  view->eval(script);
  return {};
}

void GtkBackend::view_activity(backend::ViewId id, ActivityAnswer answer) {
  auto* view = native_view(id);
  if (view == nullptr) {
    (void)m_loop.post([answer = std::move(answer)] { answer(no_view()); });
    return;
  }
  ask_page_activity(view->web_view(), std::move(answer));
}

void GtkBackend::start_timer(backend::TimerId id, std::chrono::milliseconds delay) {
  // Starting an id that already runs replaces its timer.
  m_timers.erase(id);
  m_timers.emplace(id, TimeoutSource(delay, [this, id] {
                     // The entry is dropped before the sink hears of it, so timer_fired may start
                     // the same id anew without that new timer being erased afterwards.
                     m_timers.erase(id);
                     if (*m_sink != nullptr) (*m_sink)->timer_fired(id);
                   }));
}

void GtkBackend::cancel_timer(backend::TimerId id) {
  m_timers.erase(id);
}

Status GtkBackend::create_menu_item(const MenuItem& /*item*/) {
  return {};  // menus live on the tray host's side, as plain values until then
}

Status GtkBackend::create_tray(const backend::TraySpec& spec) {
  return m_desktop ? m_desktop->create_tray(spec) : not_available();
}

Status GtkBackend::set_tray_menu(const std::string& id, const Menu& menu) {
  return m_desktop ? m_desktop->set_tray_menu(id, menu) : not_available();
}

Status GtkBackend::set_tray_tooltip(const std::string& id, const std::string& tooltip) {
  return m_desktop ? m_desktop->set_tray_tooltip(id, tooltip) : not_available();
}

Status GtkBackend::set_tray_menu_on_left_click(const std::string& id, bool enabled) {
  return m_desktop ? m_desktop->set_tray_menu_on_left_click(id, enabled) : not_available();
}

Status GtkBackend::show_notification(const backend::Notification& notification) {
  return m_desktop ? m_desktop->show_notification(notification) : not_available();
}

Status GtkBackend::open_external(const std::string& target) {
  return m_desktop ? m_desktop->open_external(target) : not_available();
}

NativeWindow* GtkBackend::native_window(backend::WindowId id) const {
  const auto it = m_windows.find(id);
  return it == m_windows.end() ? nullptr : it->second.get();
}

NativeView* GtkBackend::native_view(backend::ViewId id) const {
  const auto it = m_views.find(id);
  return it == m_views.end() ? nullptr : it->second.get();
}

void GtkBackend::on_download_started(WebKitWebContext* /*context*/, WebKitDownload* download,
                                     GtkBackend* self) {
  // A download is matched to a view by its web view; one from no known view is cancelled.
  auto* web_view = webkit_download_get_web_view(download);
  for (const auto& [id, view] : self->m_views) {
    if (view->web_view() == web_view) {
      watch_download(download, view->hooks());
      return;
    }
  }
  webkit_download_cancel(download);  // not one of ours, or its view is gone
}

void GtkBackend::on_network_changed(GNetworkMonitor* /*monitor*/, gboolean available,
                                    GtkBackend* self) {
  // Forwarded only while a sink is attached; GLib's TRUE becomes true.
  if (*self->m_sink != nullptr) (*self->m_sink)->network_changed(available == TRUE);
}

}  // namespace fw::gtk

namespace fw::backend {

// The backend comes back unattached; attach must succeed before windows or views can be made.
Result<std::unique_ptr<Backend>> create_backend() {
  return std::unique_ptr<Backend>(std::make_unique<gtk::GtkBackend>());
}

}  // namespace fw::backend

// The entry point of the backend built as a loadable module; the caller owns the result.
extern "C" __attribute__((visibility("default"))) fw::backend::Backend* fw_gtk_create_backend() {
  return new fw::gtk::GtkBackend();
}
