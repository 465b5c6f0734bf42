/*
 * Builds one web view with its content manager, injected scripts and command channel, and turns
 * the engine's signals into ViewEvents for the sink. Loads pass through a small state machine. A
 * failure, or a commit the sink answers with an error page, sets m_error_page_next. LOAD_STARTED
 * moves that into m_error_page_loading, and the error page's own events are kept from the sink. A
 * load asked for meanwhile waits in m_load_after_error_page. Scripts sent before the first load
 * finishes wait in m_pending_scripts. TLS reasons wait in m_certificate_problems until load-failed
 * reports them.
 */
#include "gtk/native_view.hpp"

#include <string>
#include <utility>

#include "core/page_scripts/page_scripts.hpp"
#include "gtk/bridge_script.hpp"
#include "gtk/load_errors.hpp"
#include "gtk/navigation_policy.hpp"
#include "gtk/page_activity.hpp"

namespace fw::gtk {
namespace {

// Every script is injected at document start. A null world means the page's own world; a named
// world keeps the script out of the page's reach.
void add_script(WebKitUserContentManager* content, std::string_view source,
                WebKitUserContentInjectedFrames frames, const char* world) {
  // A string_view need not end in a null character, so the source is copied into a string for
  // c_str.
  const std::string text(source);
  auto* script = world == nullptr
                     ? webkit_user_script_new(text.c_str(), frames,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                              nullptr)
                     : webkit_user_script_new_for_world(text.c_str(), frames,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                        world, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The content manager keeps its own reference, so the local one is released right after adding.
  webkit_user_script_unref(script);
}

// True when the drag offers a URI list, the target type through which files are dropped.
bool carries_files(GdkDragContext* context) {
  const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr;
       target = target->next) {
    if (static_cast<GdkAtom>(target->data) == uri_list) return true;
  }
  return false;
}

// The HTTP status of the main resource's answer; 0 for pages without one.
int answer_status(WebKitWebView* view) {
  auto* resource = webkit_web_view_get_main_resource(view);
  auto* response = resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
  return response != nullptr ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

}  // namespace

// Scripts and the command channel are added to the content manager before the view is created with
// it. Every signal is connected before the first load, so none of that load's events is missed.
NativeView::NativeView(const backend::ViewSpec& spec, backend::WindowId window,
                       WebKitWebContext* context, WebKitSettings* settings,
                       const SinkHandle& sink)
    : m_hooks{spec.id,
              window,
              sink,
              spec.has_navigation_hook,
              spec.has_new_window_hook,
              spec.has_title_hook,
              spec.has_download_hook,
              spec.drop_handler},
      m_content(GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new())) {
  add_scripts(spec);
  m_channel = std::make_unique<CommandChannel>(spec.id, m_content.get(), sink);
  m_view = GObjectPtr<WebKitWebView>::sink(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                   settings, "user-content-manager", m_content.get(), nullptr)));
  auto* view = m_view.get();
  // The policy and new-window handlers receive only the hooks, which carry the view id, the window
  // and the sink.
  m_policy = Connection(view, "decide-policy", &on_decide_policy, &m_hooks);
  m_create = Connection(view, "create", &on_create, &m_hooks);
  // The title and drop handlers are connected only when the builder asked for those hooks.
  if (m_hooks.title) m_title = Connection(view, "notify::title", &NativeView::on_title, this);
  if (m_hooks.drop_handler) {
    m_drag_motion = Connection(view, "drag-motion", &NativeView::on_drag_motion, this);
    m_drag_drop = Connection(view, "drag-drop", &NativeView::on_drag_drop, this);
  }
  m_load = Connection(view, "load-changed", &NativeView::on_load_changed, this);
  m_load_failed = Connection(view, "load-failed", &NativeView::on_load_failed, this);
  m_tls_errors = Connection(view, "load-failed-with-tls-errors", &NativeView::on_tls_errors, this);
  m_process_ended = Connection(view, "web-process-terminated", &NativeView::on_process_ended, this);
  // Each change in the web process's responsiveness is reported as a ProcessResponsive event.
  m_responsiveness = std::make_unique<ResponsivenessWatch>(view, [this](bool responsive) {
    ViewEvent event = ProcessResponsive{responsive};
    report(event);
  });
  gtk_widget_show(widget());
  // With no URL there is no first load to wait for, so eval runs scripts at once.
  m_first_load_done = spec.url.empty();
  if (!m_first_load_done) load(spec.url);
}

// Signal handlers and the responsiveness watch go first, so no handler runs on a view being torn
// down. The placed widget is read before m_tab is reset; afterwards widget() would return the bare
// view instead of the tab's tools.
NativeView::~NativeView() {
  m_responsiveness.reset();
  m_policy.disconnect();
  m_create.disconnect();
  m_title.disconnect();
  m_load.disconnect();
  m_load_failed.disconnect();
  m_tls_errors.disconnect();
  m_process_ended.disconnect();
  m_drag_motion.disconnect();
  m_drag_drop.disconnect();
  m_channel.reset();
  GtkWidget* placed = widget();
  m_tab.reset();
  gtk_widget_destroy(placed);
}

void NativeView::add_tab_controls(const TabTools& texts, std::shared_ptr<detail::ZoomLevels> zoom,
                                  OpenExternal open_external) {
  m_tab = std::make_unique<TabControls>(m_view.get(), texts, std::move(zoom),
                                        std::move(open_external));
}

// The bridge's two halves and the download-click script are added before the builder's init
// scripts, so at document start the bridge exists before any of them runs.
void NativeView::add_scripts(const backend::ViewSpec& spec) {
  auto* content = m_content.get();
  add_script(content, bridge_page_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, nullptr);
  add_script(content, bridge_world_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, kBridgeWorld);
  // Out of the page's reach, like the bridge's own half.
  add_script(content, page_scripts::download_link_clicks(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
             kBridgeWorld);
  add_script(content, typed_input_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, kActivityWorld);
  for (const auto& script : spec.init_scripts) {
    add_script(content, script.source,
               script.top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                     : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
               nullptr);
  }
}

void NativeView::apply(backend::ViewOp op) {
  switch (op) {
    case backend::ViewOp::Show:
      gtk_widget_show(widget());
      break;
    case backend::ViewOp::Hide:
      gtk_widget_hide(widget());
      break;
    case backend::ViewOp::Focus:
      gtk_widget_grab_focus(GTK_WIDGET(m_view.get()));
      break;
    case backend::ViewOp::Print:
      print();
      break;
    case backend::ViewOp::Reload:
      reload();
      break;
    case backend::ViewOp::EndProcess:
      webkit_web_view_terminate_web_process(m_view.get());
      break;
    case backend::ViewOp::Close:
      break;  // the backend drops the view
  }
}

void NativeView::print() {
  auto operation =
      GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(m_view.get()));
  // The dialog runs its own loop; start it after the caller has returned.
  post_to_main_context([operation = std::move(operation), view = m_view] {
    // The toplevel is looked up when the dialog starts; a view not in any window opens the dialog
    // with no parent.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view.get()));
    webkit_print_operation_run_dialog(operation.get(),
                                      GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  });
}

void NativeView::load(const std::string& url) {
  // While an error page is due or loading, a new load would be replaced by it. Only the last URL
  // asked for is kept, and it is loaded when the error page finishes.
  if (m_error_page_next || m_error_page_loading) {
    m_load_after_error_page = url;
    return;
  }
  webkit_web_view_load_uri(m_view.get(), url.c_str());
}

// Clearing the state means the reloaded page's commit and finish are reported rather than taken
// for an error page's, and no waiting URL replaces it afterwards.
void NativeView::reload() {
  m_error_page_next = false;
  m_error_page_loading = false;
  m_load_after_error_page.clear();
  webkit_web_view_reload(m_view.get());
}

void NativeView::eval(const std::string& script) {
  // Until the first page finishes, scripts queue in order; page_ready sends them.
  if (!m_first_load_done) {
    m_pending_scripts.push_back(script);
    return;
  }
  webkit_web_view_evaluate_javascript(m_view.get(), script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void NativeView::page_ready() {
  if (m_first_load_done) return;
  m_first_load_done = true;
  // m_first_load_done is already set, so each eval below runs at once and none is queued again;
  // the clear leaves the moved-from vector in a known empty state.
  auto pending = std::move(m_pending_scripts);
  m_pending_scripts.clear();
  for (const auto& script : pending) eval(script);
}

// When the sink is gone, the event goes nowhere.
void NativeView::report(ViewEvent& event) {
  if (auto* sink = m_hooks.target()) sink->view_event(m_hooks.view, event);
}

void NativeView::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, NativeView* self) {
  const char* uri = webkit_web_view_get_uri(view);
  ViewEvent report_event;
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // A load that starts right after an error page was asked for is that error page. Any start
      // also clears the failure flag and the TLS reasons of the load before.
      self->m_error_page_loading = std::exchange(self->m_error_page_next, false);
      self->m_load_failing = false;
      self->m_certificate_problems = 0;
      return;
    case WEBKIT_LOAD_COMMITTED: {
      // An error page's commit is not reported.
      if (self->m_error_page_loading) return;
      // The sink may fill error_page on the event it receives. That page then replaces this answer
      // at the same URL, and the answer's finish is not reported.
      report_event = LoadCommitted{uri != nullptr ? uri : "", answer_status(view), std::nullopt};
      self->report(report_event);
      const auto& committed = std::get<LoadCommitted>(report_event);
      if (committed.error_page) self->show_in_place(*committed.error_page, committed.url);
      return;
    }
    case WEBKIT_LOAD_FINISHED:
      // Any finish counts as the first load for queued scripts, an error page's included.
      self->page_ready();
      // The error page's own finish is not reported; a load asked for while it was due starts now.
      if (std::exchange(self->m_error_page_loading, false)) {
        const auto next = std::exchange(self->m_load_after_error_page, {});
        if (!next.empty()) self->load(next);
        return;
      }
      // A failed load's finish is not reported; its failure or replacement already was.
      if (self->m_load_failing) return;
      report_event = LoadFinished{uri != nullptr ? uri : ""};
      break;
    default:
      return;
  }
  self->report(report_event);
}

// Called from a commit, while the answer's own load is still under way. Its finish is skipped, and
// the next load to start is taken as the error page.
void NativeView::show_in_place(const std::string& page, const std::string& url) {
  m_load_failing = true;  // the answer's own finish is no page of the view's
  m_error_page_next = true;
  webkit_web_view_load_alternate_html(m_view.get(), page.c_str(), url.c_str(), nullptr);
}

gboolean NativeView::on_load_failed(WebKitWebView* view, WebKitLoadEvent /*event*/, gchar* uri,
                                    GError* error, NativeView* self) {
  // Set even for failures that are not reported, so the finish that follows is never reported as a
  // loaded page.
  self->m_load_failing = true;
  const auto kind = classify_load_error(error);
  // No kind means a cancellation, a policy stop or a media player's load; FALSE leaves it to the
  // engine's default handling.
  if (!kind) return FALSE;
  self->m_error_page_next = true;  // the engine's, or the one the hook gives
  ViewEvent event =
      LoadFailed{uri != nullptr ? uri : "", *kind, error != nullptr ? error->message : "",
                 *kind == LoadError::Tls ? self->m_certificate_problems : 0, std::nullopt};
  self->report(event);
  const auto& failed = std::get<LoadFailed>(event);
  // With no page from the sink, FALSE lets the engine's default handler load its own error page.
  if (!failed.error_page) return FALSE;
  webkit_web_view_load_alternate_html(view, failed.error_page->c_str(), uri, nullptr);
  // TRUE keeps the engine from loading its own error page on top of the sink's.
  return TRUE;
}

gboolean NativeView::on_tls_errors(WebKitWebView* /*view*/, gchar* /*uri*/,
                                   GTlsCertificate* /*certificate*/, GTlsCertificateFlags flags,
                                   NativeView* self) {
  // Never accepted: the load fails, and load-failed reports it with these reasons.
  self->m_certificate_problems = certificate_problems(flags);
  return FALSE;
}

void NativeView::on_process_ended(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason reason,
                                  NativeView* self) {
  // The new process has no error page coming, so the state machine and the responsiveness watch
  // restart, and a URL waiting on the error page is dropped.
  self->m_responsiveness->reset();
  self->m_error_page_next = false;
  self->m_error_page_loading = false;
  self->m_load_after_error_page.clear();
  ProcessEnded ended{process_end_reason(reason)};
  ViewEvent event = ended;
  self->report(event);
}

void NativeView::on_title(GObject* /*object*/, GParamSpec* /*spec*/, NativeView* self) {
  auto* sink = self->m_hooks.target();
  if (sink == nullptr) return;
  const char* title = webkit_web_view_get_title(self->m_view.get());
  sink->title_changed(self->m_hooks.view, title != nullptr ? title : "");
}

gboolean NativeView::on_drag_motion(GtkWidget* /*widget*/, GdkDragContext* context, gint /*x*/,
                                    gint /*y*/, guint time, NativeView* /*self*/) {
  // Drags that offer no files fall through to the view's own handling and reach the page.
  if (!carries_files(context)) return FALSE;
  // The framework takes file drops here; the page never sees them.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean NativeView::on_drag_drop(GtkWidget* /*widget*/, GdkDragContext* context, gint /*x*/,
                                  gint /*y*/, guint time, NativeView* self) {
  if (!carries_files(context)) return FALSE;
  // The drop is finished as a success without requesting its data; the sink hears only a DragDrop
  // window event.
  gtk_drag_finish(context, TRUE, FALSE, time);
  if (auto* sink = self->m_hooks.target()) {
    WindowEvent event;
    event.kind = WindowEvent::Kind::DragDrop;
    sink->window_event(self->m_hooks.window, event);
  }
  return TRUE;
}

}  // namespace fw::gtk
