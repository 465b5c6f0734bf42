#pragma once
// A browser tab's everyday tools around one web view: a find bar above the page, zoom kept per
// host, back and forward, and a link menu fit for an app that opens no windows. The keys are
// taken in the view's window before the page sees them, and only while the view is on show.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "core/zoom/zoom_levels.hpp"
#include "fw/pinned.hpp"
#include "fw/window.hpp"
#include "glib/handles.hpp"
#include "gtk/find_bar.hpp"
#include "gtk/signal.hpp"

namespace fw::gtk {

using OpenExternal = std::function<void(const std::string&)>;

class TabControls : Pinned {
 public:
  TabControls(WebKitWebView* view, TabTools texts, std::shared_ptr<detail::ZoomLevels> zoom,
              OpenExternal open_external);
  ~TabControls();

  // The find bar above the view, in one box: what the window places instead of the view.
  [[nodiscard]] GtkWidget* widget() const { return m_box.get(); }

  // For tests.
  [[nodiscard]] const FindBar& find_bar() const { return m_find; }

 private:
  [[nodiscard]] bool on_show() const;
  bool handle_key(GtkWidget* window, const GdkEventKey& event);

  void zoom_to(double level);
  void apply_zoom_of_page();

  static void on_hierarchy(GtkWidget* widget, GtkWidget* previous, TabControls* self);
  static gboolean on_window_key(GtkWidget* window, GdkEventKey* event, TabControls* self);
  static void on_hidden(GtkWidget* widget, TabControls* self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, TabControls* self);
  static gboolean on_scroll(GtkWidget* widget, GdkEventScroll* event, TabControls* self);
  static gboolean on_button(GtkWidget* widget, GdkEventButton* event, TabControls* self);
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, TabControls* self);
  static void on_open_in_browser(GSimpleAction* action, GVariant* parameter, TabControls* self);

  WebKitWebView* m_view;  // held by the box
  TabTools m_texts;
  std::shared_ptr<detail::ZoomLevels> m_zoom;
  OpenExternal m_open_external;
  GObjectPtr<GtkWidget> m_box;
  FindBar m_find;
  GObjectPtr<GSimpleAction> m_open_action;
  std::string m_menu_link;  // the link of the last menu that offered to open one
  double m_scrolled = 0;    // smooth wheel steps not yet turned into zoom

  Connection m_hierarchy;
  Connection m_window_key;
  Connection m_hidden;
  Connection m_load;
  Connection m_scroll;
  Connection m_button;
  Connection m_context_menu;
  Connection m_open;
};

}  // namespace fw::gtk
