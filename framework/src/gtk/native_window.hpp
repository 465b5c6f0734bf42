#pragma once
// A top-level window whose content area is a layout of child web views at logical bounds.
#include <gtk/gtk.h>

#include <functional>

#include "fw/pinned.hpp"
#include "fw_backend/backend.hpp"
#include "glib/handles.hpp"
#include "gtk/signal.hpp"
#include "gtk/sink_handle.hpp"

namespace fw::gtk {

class NativeWindow : Pinned {
 public:
  // `on_closed` runs when a close request was not refused; it must not destroy the window
  // from inside the call. Once the sink is cleared (the backend is gone, the window awaits its
  // end on the main thread), the window reports nothing and closes nothing.
  NativeWindow(backend::WindowId id, const WindowBuilder& spec, SinkHandle sink,
               std::function<void()> on_closed);
  ~NativeWindow();

  [[nodiscard]] PhysicalSize inner_size() const;
  [[nodiscard]] double scale_factor() const;
  void apply(backend::WindowOp op);
  [[nodiscard]] GtkWindow* window() const { return GTK_WINDOW(m_window.get()); }

  // Children sit in a GtkLayout, whose own size request ignores theirs, so views never hold
  // the window open wider than the user wants it.
  void place(GtkWidget* child, const LogicalRect& bounds);
  void move(GtkWidget* child, const LogicalRect& bounds);

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, NativeWindow* self);
  static void on_allocate(GtkWidget* widget, GdkRectangle* allocation, NativeWindow* self);
  static void on_scale(GObject* object, GParamSpec* spec, NativeWindow* self);
  static gboolean on_focus(GtkWidget* widget, GdkEventFocus* event, NativeWindow* self);
  static gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, NativeWindow* self);
  static gboolean emit_resized(gpointer data);
  void emit(const WindowEvent& event);

  backend::WindowId m_id;
  SinkHandle m_sink;
  std::function<void()> m_on_closed;
  GObjectPtr<GtkWidget> m_window;
  GtkWidget* m_layout = nullptr;  // held by the window
  Connection m_delete;
  Connection m_allocate;
  Connection m_scale;
  Connection m_focus_in;
  Connection m_focus_out;
  Connection m_quit_key;
  PhysicalSize m_reported;
  guint m_resize_source = 0;
};

}  // namespace fw::gtk
