#include "gtk/startup_notice.hpp"

#include <string>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace fw::gtk {
namespace {

bool is_wayland(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
  return GDK_IS_WAYLAND_DISPLAY(display);
#else
  (void)display;
  return false;
#endif
}

// Launchers on Wayland may pass only the older variable; its value is then the token.
const std::string& id_for(GdkDisplay* display, const backend::StartupNotice& notice) {
  if (is_wayland(display) && !notice.activation_token.empty()) return notice.activation_token;
  return notice.startup_id;
}

}  // namespace

void carry_startup_notice(GtkWindow* window, const backend::StartupNotice& notice) {
  auto* display = gtk_widget_get_display(GTK_WIDGET(window));
  const auto& id = id_for(display, notice);
  if (id.empty()) return;
#ifdef GDK_WINDOWING_WAYLAND
  if (is_wayland(display)) {
    // GTK activates the next window it presents with the display's token.
    gdk_wayland_display_set_startup_notification_id(display, id.c_str());
    return;
  }
#endif
  // Completes the sequence when the window is (or gets) mapped, and sets its user time.
  gtk_window_set_startup_id(window, id.c_str());
}

void complete_startup(const backend::StartupNotice& notice) {
  auto* display = gdk_display_get_default();
  if (display == nullptr) return;
  const auto& id = id_for(display, notice);
  if (!id.empty()) gdk_display_notify_startup_complete(display, id.c_str());
}

}  // namespace fw::gtk
