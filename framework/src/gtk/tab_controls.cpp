/*
 * Adds browser-style controls around one web view, with a find bar packed above the view in a box.
 * It answers shortcut keys, Ctrl-scroll zoom, the mouse back and forward buttons, and the link
 * context menu. Keys are caught from whichever window the box lands in, and the connection is
 * remade whenever the box moves. Zoom levels are stored per web host in a shared ZoomLevels and
 * reapplied each time a page commits. The context menu loses its open-in-new-window items and
 * gains one that passes the clicked web link to the open-external callback.
 */
#include "gtk/tab_controls.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "fw/url.hpp"

namespace fw::gtk {
namespace {

// The commands the key table can name; None means the key is left to the window and the page.
enum class Key {
  None,
  Find,
  FindNext,
  FindPrevious,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  Back,
  Forward,
  Enter,
  ShiftEnter,
  Escape
};

struct Binding {
  guint keyval;
  GdkModifierType modifiers;
  Key key;
};

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kCtrlShift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
constexpr auto kAlt = GDK_MOD1_MASK;
constexpr auto kNone = static_cast<GdkModifierType>(0);

// Keyvals are compared in lower case; Shift is part of the match where it is listed.
constexpr std::array kBindings{
    Binding{GDK_KEY_f, kCtrl, Key::Find},
    Binding{GDK_KEY_g, kCtrl, Key::FindNext},
    Binding{GDK_KEY_g, kCtrlShift, Key::FindPrevious},
    Binding{GDK_KEY_plus, kCtrl, Key::ZoomIn},
    Binding{GDK_KEY_plus, kCtrlShift, Key::ZoomIn},
    Binding{GDK_KEY_equal, kCtrl, Key::ZoomIn},
    Binding{GDK_KEY_equal, kCtrlShift, Key::ZoomIn},
    Binding{GDK_KEY_KP_Add, kCtrl, Key::ZoomIn},
    Binding{GDK_KEY_minus, kCtrl, Key::ZoomOut},
    Binding{GDK_KEY_KP_Subtract, kCtrl, Key::ZoomOut},
    Binding{GDK_KEY_0, kCtrl, Key::ZoomReset},
    Binding{GDK_KEY_KP_0, kCtrl, Key::ZoomReset},
    Binding{GDK_KEY_Left, kAlt, Key::Back},
    Binding{GDK_KEY_KP_Left, kAlt, Key::Back},
    Binding{GDK_KEY_Right, kAlt, Key::Forward},
    Binding{GDK_KEY_KP_Right, kAlt, Key::Forward},
    Binding{GDK_KEY_Return, kNone, Key::Enter},
    Binding{GDK_KEY_KP_Enter, kNone, Key::Enter},
    Binding{GDK_KEY_Return, GDK_SHIFT_MASK, Key::ShiftEnter},
    Binding{GDK_KEY_KP_Enter, GDK_SHIFT_MASK, Key::ShiftEnter},
    Binding{GDK_KEY_Escape, kNone, Key::Escape},
};

// Matches on the exact modifier set. Ctrl+Shift+G lowers GDK_KEY_G to g and finds FindPrevious,
// while Ctrl+Alt+G matches nothing. Plus and equal are listed both with and without Shift because
// some layouts need Shift to type plus.
Key find_binding(guint keyval, GdkModifierType modifiers) {
  keyval = gdk_keyval_to_lower(keyval);
  for (const auto& binding : kBindings) {
    if (binding.keyval == keyval && binding.modifiers == modifiers) return binding.key;
  }
  return Key::None;
}

// As the event's key names it, else as the key reads in the first layout group, as GTK's own
// accelerators do, so the shortcuts also work while a non-Latin layout is active.
Key key_of(GtkWidget* window, const GdkEventKey& event) {
  // The default mask drops lock and mouse-button bits, so Num Lock or Caps Lock does not stop a
  // shortcut from matching.
  const auto modifiers =
      static_cast<GdkModifierType>(event.state & gtk_accelerator_get_default_mod_mask());
  if (const auto key = find_binding(event.keyval, modifiers); key != Key::None) return key;
  guint base = 0;
  auto* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(window));
  // Only Shift takes part in the translation. The group-0 keyval is then matched against the full
  // modifier set, as in the first try.
  const auto shift = static_cast<GdkModifierType>(event.state & GDK_SHIFT_MASK);
  if (gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, shift, 0, &base, nullptr,
                                          nullptr, nullptr) == FALSE) {
    return Key::None;
  }
  return find_binding(base, modifiers);
}

// Zoom is kept for the hosts of web pages only.
std::string zoom_host(const char* uri) {
  if (uri == nullptr) return {};
  const auto url = parse_url(uri);
  // Other schemes and unparsable addresses give no host, so their zoom is never stored.
  if (!url || (url->scheme() != "http" && url->scheme() != "https")) return {};
  return url->hostname();
}

bool is_web_link(const char* uri) {
  if (uri == nullptr) return false;
  const auto url = parse_url(uri);
  return url && (url->scheme() == "http" || url->scheme() == "https");
}

// These menu items would open a window of the page's own, so they are removed from the menu.
bool opens_a_window(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return true;
    default:
      return false;
  }
}

}  // namespace

TabControls::TabControls(WebKitWebView* view, TabTools texts,
                         std::shared_ptr<detail::ZoomLevels> zoom, OpenExternal open_external)
    : m_view(view),
      m_texts(std::move(texts)),
      m_zoom(std::move(zoom)),
      m_open_external(std::move(open_external)),
      m_box(GObjectPtr<GtkWidget>::sink(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))),
      m_find(view, m_texts.match_of, m_texts.no_matches),
      m_open_action(
          GObjectPtr<GSimpleAction>::adopt(g_simple_action_new("open-in-browser", nullptr))) {
  // The find bar sits at the top at its natural height, and the view takes all the remaining
  // space.
  gtk_box_pack_start(GTK_BOX(m_box.get()), m_find.widget(), FALSE, FALSE, 0);
  gtk_widget_set_vexpand(GTK_WIDGET(m_view), TRUE);
  gtk_box_pack_end(GTK_BOX(m_box.get()), GTK_WIDGET(m_view), TRUE, TRUE, 0);
  gtk_widget_show(m_box.get());

  m_hierarchy = Connection(m_box.get(), "hierarchy-changed", &TabControls::on_hierarchy, this);
  m_hidden = Connection(m_box.get(), "hide", &TabControls::on_hidden, this);
  m_load = Connection(m_view, "load-changed", &TabControls::on_load_changed, this);
  m_scroll = Connection(m_view, "scroll-event", &TabControls::on_scroll, this);
  m_button = Connection(m_view, "button-press-event", &TabControls::on_button, this);
  m_context_menu = Connection(m_view, "context-menu", &TabControls::on_context_menu, this);
  m_open = Connection(m_open_action.get(), "activate", &TabControls::on_open_in_browser, this);
}

// Every handler is cut first, so none can run on members while they are being destroyed.
TabControls::~TabControls() {
  m_hierarchy.disconnect();
  m_window_key.disconnect();
  m_hidden.disconnect();
  m_load.disconnect();
  m_scroll.disconnect();
  m_button.disconnect();
  m_context_menu.disconnect();
  m_open.disconnect();
}

// Each tab connects to its window's key signal; only the tab that is visible and mapped acts on a
// key.
bool TabControls::on_show() const {
  return gtk_widget_get_visible(m_box.get()) != FALSE &&
         gtk_widget_get_mapped(m_box.get()) != FALSE;
}

// ---- keys ----

void TabControls::on_hierarchy(GtkWidget* widget, GtkWidget* /*previous*/, TabControls* self) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  // The old window's handler is cut on every move; while the box has no window, none is connected.
  self->m_window_key.disconnect();
  // Before the window's own handler, which hands keys on to the focused web view.
  if (GTK_IS_WINDOW(top)) {
    self->m_window_key = Connection(top, "key-press-event", &TabControls::on_window_key, self);
  }
}

gboolean TabControls::on_window_key(GtkWidget* window, GdkEventKey* event, TabControls* self) {
  if (!self->on_show()) return FALSE;
  return self->handle_key(window, *event) ? TRUE : FALSE;
}

bool TabControls::handle_key(GtkWidget* window, const GdkEventKey& event) {
  const bool in_find_bar = m_find.has_focus();
  switch (key_of(window, event)) {
    case Key::Find:
      m_find.open();
      return true;
    case Key::FindNext:
      m_find.next();
      return true;
    case Key::FindPrevious:
      m_find.previous();
      return true;
    case Key::ZoomIn:
      // Steps from the current level; zoom_to clamps the result and stores it.
      zoom_to(detail::zoom_in_step(webkit_web_view_get_zoom_level(m_view)));
      return true;
    case Key::ZoomOut:
      zoom_to(detail::zoom_out_step(webkit_web_view_get_zoom_level(m_view)));
      return true;
    case Key::ZoomReset:
      zoom_to(1.0);
      return true;
    case Key::Back:
      webkit_web_view_go_back(m_view);
      return true;
    case Key::Forward:
      webkit_web_view_go_forward(m_view);
      return true;
    // Enter, Shift+Enter and Escape are taken only while the find bar has focus; elsewhere they go
    // on to the page.
    case Key::Enter:
      if (in_find_bar) m_find.next();
      return in_find_bar;
    case Key::ShiftEnter:
      if (in_find_bar) m_find.previous();
      return in_find_bar;
    case Key::Escape:
      if (in_find_bar) m_find.close();
      return in_find_bar;
    case Key::None:
      return false;
  }
  return false;
}

void TabControls::on_hidden(GtkWidget* /*widget*/, TabControls* self) {
  // A hidden tab drops its find bar, so the bar is closed when the tab shows again.
  self->m_find.close();
}

// ---- zoom ----

void TabControls::zoom_to(double level) {
  // Clamped before it is applied, so neither the view nor the store ever holds a level outside
  // kMinZoom to kMaxZoom.
  level = std::clamp(level, detail::kMinZoom, detail::kMaxZoom);
  webkit_web_view_set_zoom_level(m_view, level);
  const auto host = zoom_host(webkit_web_view_get_uri(m_view));
  // Best effort: a level that cannot be written still holds for this run's page.
  if (m_zoom && !host.empty()) (void)m_zoom->set(host, level);
}

void TabControls::apply_zoom_of_page() {
  const auto host = zoom_host(webkit_web_view_get_uri(m_view));
  // Without a store or a web host, the page gets the plain level 1.0, so a local file does not
  // inherit a site's zoom.
  webkit_web_view_set_zoom_level(m_view, m_zoom && !host.empty() ? m_zoom->level(host) : 1.0);
}

void TabControls::on_load_changed(WebKitWebView* /*view*/, WebKitLoadEvent event,
                                  TabControls* self) {
  // At the committed stage the view's URI already names the new page, so the host looked up is the
  // right one.
  if (event == WEBKIT_LOAD_COMMITTED) self->apply_zoom_of_page();
}

gboolean TabControls::on_scroll(GtkWidget* /*widget*/, GdkEventScroll* event, TabControls* self) {
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  // Only Ctrl alone zooms; scrolling with Ctrl+Shift or Ctrl+Alt goes on to the page.
  if (modifiers != GDK_CONTROL_MASK) return FALSE;
  double steps = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP:
      // Scrolling up zooms in, marked by a negative step.
      steps = -1;
      break;
    case GDK_SCROLL_DOWN:
      steps = 1;
      break;
    case GDK_SCROLL_SMOOTH:
      // A touchpad sends many small deltas; a wheel's notch adds up to one.
      self->m_scrolled += event->delta_y;
      // Example: deltas of 0.4, 0.4 and 0.3 are held back until their sum reaches 1.1. That sum
      // zooms out by a single step and resets to zero. The event is consumed either way, so the
      // page does not scroll.
      if (std::abs(self->m_scrolled) < 1) return TRUE;
      steps = self->m_scrolled;
      self->m_scrolled = 0;
      break;
    default:
      // Sideways scrolling with Ctrl is swallowed without zooming.
      return TRUE;
  }
  const double level = webkit_web_view_get_zoom_level(self->m_view);
  self->zoom_to(steps < 0 ? detail::zoom_in_step(level) : detail::zoom_out_step(level));
  return TRUE;
}

// ---- back and forward ----

gboolean TabControls::on_button(GtkWidget* /*widget*/, GdkEventButton* event, TabControls* self) {
  constexpr guint kBackButton = 8;
  constexpr guint kForwardButton = 9;
  // Only single presses act; the double- and triple-press events GTK also delivers are let
  // through.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  if (event->button == kBackButton) {
    webkit_web_view_go_back(self->m_view);
    return TRUE;
  }
  if (event->button == kForwardButton) {
    webkit_web_view_go_forward(self->m_view);
    return TRUE;
  }
  return FALSE;
}

// ---- the link menu ----

gboolean TabControls::on_context_menu(WebKitWebView* /*view*/, WebKitContextMenu* menu,
                                      GdkEvent* /*event*/, WebKitHitTestResult* hit,
                                      TabControls* self) {
  gint open_link_at = -1;
  gint position = 0;
  // Copied because removing items changes the menu's own list while it is being walked.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* entry = items; entry != nullptr; entry = entry->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
    const auto action = webkit_context_menu_item_get_stock_action(item);
    if (opens_a_window(action)) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    // `position` counts only the kept items, so this index is the Open Link item's place in the
    // pruned menu.
    if (action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK) open_link_at = position;
    ++position;
  }
  g_list_free(items);

  self->m_menu_link.clear();
  const char* link = webkit_hit_test_result_context_is_link(hit) != FALSE
                         ? webkit_hit_test_result_get_link_uri(hit)
                         : nullptr;
  if (is_web_link(link)) {
    // Kept for the action, which carries no parameter and reads the link from here when it is
    // activated.
    self->m_menu_link = link;
    // The new item goes right after Open Link, or first when the menu has no such item (-1 + 1 =
    // 0).
    webkit_context_menu_insert(
        menu,
        webkit_context_menu_item_new_from_gaction(G_ACTION(self->m_open_action.get()),
                                                  self->m_texts.open_in_browser.c_str(), nullptr),
        open_link_at + 1);
  }
  // FALSE lets WebKit show the menu as edited.
  return FALSE;
}

void TabControls::on_open_in_browser(GSimpleAction* /*action*/, GVariant* /*parameter*/,
                                     TabControls* self) {
  // Opens nothing when the last menu had no web link or no opener was given.
  if (!self->m_menu_link.empty() && self->m_open_external) self->m_open_external(self->m_menu_link);
}

}  // namespace fw::gtk
