#pragma once
// One child web view: its page scripts, the command bridge and the hooks of its builder.
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "fw/pinned.hpp"
#include "fw_backend/backend.hpp"
#include "glib/handles.hpp"
#include "gtk/command_channel.hpp"
#include "gtk/responsiveness.hpp"
#include "gtk/signal.hpp"
#include "gtk/tab_controls.hpp"
#include "gtk/view_hooks.hpp"

namespace fw::gtk {

class NativeView : Pinned {
 public:
  NativeView(const backend::ViewSpec& spec, backend::WindowId window, WebKitWebContext* context,
             WebKitSettings* settings, const SinkHandle& sink);
  ~NativeView();

  // What the window places: the web view, or the tab's tools around it.
  [[nodiscard]] GtkWidget* widget() const {
    return m_tab ? m_tab->widget() : GTK_WIDGET(m_view.get());
  }
  [[nodiscard]] WebKitWebView* web_view() const { return m_view.get(); }
  [[nodiscard]] const ViewHooks& hooks() const { return m_hooks; }
  [[nodiscard]] backend::WindowId window() const { return m_hooks.window; }

  [[nodiscard]] TabControls* tab_controls() const { return m_tab.get(); }
  // Before the view is placed in its window.
  void add_tab_controls(const TabTools& texts, std::shared_ptr<detail::ZoomLevels> zoom,
                        OpenExternal open_external);

  void apply(backend::ViewOp op);
  void load(const std::string& url);
  void reload();
  void eval(const std::string& script);

 private:
  static void on_title(GObject* object, GParamSpec* spec, NativeView* self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, NativeView* self);
  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                                 GError* error, NativeView* self);
  static gboolean on_tls_errors(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags flags, NativeView* self);
  static void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               NativeView* self);
  void report(ViewEvent& event);
  void show_in_place(const std::string& page, const std::string& url);
  void page_ready();
  static gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                 guint time, NativeView* self);
  static gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                               guint time, NativeView* self);
  void add_scripts(const backend::ViewSpec& spec);
  void print();

  ViewHooks m_hooks;
  GObjectPtr<WebKitUserContentManager> m_content;
  GObjectPtr<WebKitWebView> m_view;
  std::unique_ptr<CommandChannel> m_channel;
  Connection m_policy;
  Connection m_create;
  Connection m_title;
  Connection m_load;
  Connection m_load_failed;
  Connection m_tls_errors;
  Connection m_process_ended;
  // Scripts sent before the first page finished loading; they would reach no page yet.
  std::vector<std::string> m_pending_scripts;
  bool m_first_load_done = false;
  // A failed load is followed by an error page's own load, which is no page of the view's.
  bool m_load_failing = false;
  bool m_error_page_next = false;
  bool m_error_page_loading = false;
  unsigned m_certificate_problems = 0;  // of the load in progress, until its failure
  // The engine starts an error page after the failure is reported, so a load asked for in
  // between would be replaced by it; it waits until the error page is shown.
  std::string m_load_after_error_page;
  Connection m_drag_motion;
  Connection m_drag_drop;
  std::unique_ptr<TabControls> m_tab;
  std::unique_ptr<ResponsivenessWatch> m_responsiveness;
};

}  // namespace fw::gtk
