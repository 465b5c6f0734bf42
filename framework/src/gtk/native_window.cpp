/*
 * Wraps a top-level GTK window whose GtkLayout holds views at fixed logical positions, and turns
 * its signals into WindowEvents for the sink. Bounds come in logical units; sizes are reported in
 * physical pixels, scaled by the window's integer scale factor. Resizes are coalesced through a
 * high-priority idle source and reported only when the physical size changes. A close request asks
 * the sink first, and the sink may veto it.
 */
#include "gtk/native_window.hpp"

#include <cmath>
#include <memory>
#include <utility>

namespace fw::gtk {
namespace {

// Rounds a logical length to whole units and clamps negatives to 0: 99.5 gives 100, and -3 gives
// 0.
int whole(double logical) { return static_cast<int>(std::lround(std::max(0.0, logical))); }

// Ctrl+Q with no other modifier. The key is read in the first layout group, as GTK's own
// accelerators do, so it also works while a non-Latin layout is active.
bool is_quit_key(GtkWidget* window, const GdkEventKey& event) {
  // Lock modifiers such as Caps Lock fall outside the default mask, so they do not prevent a
  // match; Shift or Alt added to Ctrl do.
  const auto modifiers = event.state & gtk_accelerator_get_default_mod_mask();
  if (modifiers != GDK_CONTROL_MASK) return false;
  if (gdk_keyval_to_lower(event.keyval) == GDK_KEY_q) return true;
  guint base = 0;
  auto* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(window));
  // Translated with no modifiers in group 0, the hardware key yields the keyval it has in the
  // first layout.
  return gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, GdkModifierType(0), 0,
                                             &base, nullptr, nullptr, nullptr) == TRUE &&
         gdk_keyval_to_lower(base) == GDK_KEY_q;
}

}  // namespace

// The first size is recorded before any Show, so the first allocation reports Resized only if the
// size has changed.
NativeWindow::NativeWindow(backend::WindowId id, const WindowBuilder& spec, SinkHandle sink,
                           std::function<void()> on_closed)
    : m_id(id),
      m_sink(std::move(sink)),
      m_on_closed(std::move(on_closed)),
      m_window(GObjectPtr<GtkWidget>::sink(gtk_window_new(GTK_WINDOW_TOPLEVEL))) {
  gtk_window_set_title(window(), spec.title.c_str());
  gtk_window_set_default_size(window(), whole(spec.inner_size.width),
                              whole(spec.inner_size.height));
  if (spec.min_inner_size) {
    GdkGeometry hints{};
    hints.min_width = whole(spec.min_inner_size->width);
    hints.min_height = whole(spec.min_inner_size->height);
    // Only the minimum fields are read, as GDK_HINT_MIN_SIZE selects.
    gtk_window_set_geometry_hints(window(), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  m_layout = gtk_layout_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(m_window.get()), m_layout);
  gtk_widget_show(m_layout);

  m_delete = Connection(m_window.get(), "delete-event", &NativeWindow::on_delete, this);
  m_allocate = Connection(m_layout, "size-allocate", &NativeWindow::on_allocate, this);
  m_scale = Connection(m_window.get(), "notify::scale-factor", &NativeWindow::on_scale, this);
  m_focus_in = Connection(m_window.get(), "focus-in-event", &NativeWindow::on_focus, this);
  m_focus_out = Connection(m_window.get(), "focus-out-event", &NativeWindow::on_focus, this);
  // Connected before the window's own handler, which hands keys on to the focused web view.
  if (spec.quit_shortcut) {
    m_quit_key = Connection(m_window.get(), "key-press-event", &NativeWindow::on_key_press, this);
  }
  m_reported = inner_size();
  if (spec.visible) apply(backend::WindowOp::Show);
}

NativeWindow::~NativeWindow() {
  // A pending resize report is removed first, because its idle callback holds this window as a raw
  // pointer.
  if (m_resize_source != 0) g_source_remove(m_resize_source);
  m_delete.disconnect();
  m_allocate.disconnect();
  m_scale.disconnect();
  m_focus_in.disconnect();
  m_focus_out.disconnect();
  m_quit_key.disconnect();
  gtk_widget_destroy(m_window.get());
}

PhysicalSize NativeWindow::inner_size() const {
  int width = 0;
  int height = 0;
  if (gtk_widget_get_mapped(m_layout)) {
    width = gtk_widget_get_allocated_width(m_layout);
    height = gtk_widget_get_allocated_height(m_layout);
  } else {
    // Not on screen yet (or hidden): the size the window asks for when it is shown.
    gtk_window_get_size(window(), &width, &height);
  }
  const int scale = gtk_widget_get_scale_factor(m_window.get());
  // Example: an 800x600 allocation at scale 2 reports 1600x1200.
  return {static_cast<std::uint32_t>(std::max(0, width * scale)),
          static_cast<std::uint32_t>(std::max(0, height * scale))};
}

double NativeWindow::scale_factor() const {
  return gtk_widget_get_scale_factor(m_window.get());
}

void NativeWindow::apply(backend::WindowOp op) {
  auto* window = this->window();
  switch (op) {
    case backend::WindowOp::Show:
      gtk_widget_show(m_window.get());
      gtk_window_present(window);
      break;
    case backend::WindowOp::Hide:
      gtk_widget_hide(m_window.get());
      break;
    case backend::WindowOp::Focus:
      gtk_window_present(window);
      break;
    case backend::WindowOp::Unminimize:
      gtk_window_deiconify(window);
      break;
    case backend::WindowOp::Minimize:
      // Iconified before it is mapped, a hidden window is mapped minimised.
      gtk_window_iconify(window);
      gtk_widget_show(m_window.get());
      break;
  }
}

// place adds a child to the layout, and move repositions a child already in it. Both turn the
// bounds into a size request in whole logical units.
void NativeWindow::place(GtkWidget* child, const LogicalRect& bounds) {
  gtk_widget_set_size_request(child, whole(bounds.width), whole(bounds.height));
  gtk_layout_put(GTK_LAYOUT(m_layout), child, whole(bounds.x), whole(bounds.y));
}

void NativeWindow::move(GtkWidget* child, const LogicalRect& bounds) {
  gtk_widget_set_size_request(child, whole(bounds.width), whole(bounds.height));
  gtk_layout_move(GTK_LAYOUT(m_layout), child, whole(bounds.x), whole(bounds.y));
}

void NativeWindow::emit(const WindowEvent& event) {
  // The sink handle is shared; once it holds null, events are dropped.
  if (*m_sink != nullptr) (*m_sink)->window_event(m_id, event);
}

gboolean NativeWindow::on_delete(GtkWidget* /*widget*/, GdkEvent* /*event*/, NativeWindow* self) {
  if (*self->m_sink == nullptr) return TRUE;  // the backend is gone; the window goes with it
  WindowEvent event;
  event.kind = WindowEvent::Kind::CloseRequested;
  // The sink may set vetoed on the shared request while handling the event, before emit returns.
  event.close_request = std::make_shared<CloseRequest>();
  self->emit(event);
  if (event.close_request->vetoed) return TRUE;
  // Not refused: the window goes, and the core forgets it when it hears of that.
  gtk_widget_hide(self->m_window.get());
  WindowEvent destroyed;
  destroyed.kind = WindowEvent::Kind::Destroyed;
  self->emit(destroyed);
  if (self->m_on_closed) self->m_on_closed();
  // TRUE stops GTK from destroying the window itself; the destructor does that.
  return TRUE;
}

void NativeWindow::on_allocate(GtkWidget* /*widget*/, GdkRectangle* /*allocation*/,
                               NativeWindow* self) {
  // Laying views out from inside an allocation would nest another one; report it after.
  if (self->m_resize_source == 0) {
    // At most one idle source is pending, so every allocation in between collapses into one report
    // of the final size.
    self->m_resize_source = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &NativeWindow::emit_resized,
                                            self, nullptr);
  }
}

gboolean NativeWindow::emit_resized(gpointer data) {
  auto* self = static_cast<NativeWindow*>(data);
  self->m_resize_source = 0;
  const auto size = self->inner_size();
  // A size equal to the last one reported, as after a move, sends nothing.
  if (size == self->m_reported) return G_SOURCE_REMOVE;
  self->m_reported = size;
  WindowEvent event;
  event.kind = WindowEvent::Kind::Resized;
  event.size = size;
  self->emit(event);
  return G_SOURCE_REMOVE;
}

void NativeWindow::on_scale(GObject* /*object*/, GParamSpec* /*spec*/, NativeWindow* self) {
  WindowEvent event;
  event.kind = WindowEvent::Kind::ScaleFactorChanged;
  event.scale_factor = self->scale_factor();
  event.size = self->inner_size();
  // Recorded here, so the allocation that follows a scale change does not report the same size
  // again.
  self->m_reported = event.size;
  self->emit(event);
}

gboolean NativeWindow::on_focus(GtkWidget* /*widget*/, GdkEventFocus* event, NativeWindow* self) {
  WindowEvent focus;
  focus.kind = WindowEvent::Kind::Focused;
  focus.focused = event->in != 0;
  self->emit(focus);
  // FALSE lets GTK's own focus handling run as well.
  return FALSE;
}

gboolean NativeWindow::on_key_press(GtkWidget* widget, GdkEventKey* event, NativeWindow* self) {
  if (!is_quit_key(widget, *event)) return FALSE;
  // Asks to exit with code 0; with no backend, the key is still consumed.
  if (*self->m_sink != nullptr) (*self->m_sink)->exit_requested(0);
  return TRUE;
}

}  // namespace fw::gtk
