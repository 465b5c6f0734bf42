#pragma once
// Start-up notification: the launcher's feedback (busy cursor, spinner) for a start of the app,
// and the focus a window may take for it. X11 names it by $DESKTOP_STARTUP_ID, Wayland by an
// activation token.
#include <gtk/gtk.h>

#include "fw_backend/backend.hpp"

namespace fw::gtk {

// `window`, shown or raised next, ends `notice` and takes the focus granted for it.
void carry_startup_notice(GtkWindow* window, const backend::StartupNotice& notice);
// Ends `notice` without a window.
void complete_startup(const backend::StartupNotice& notice);

}  // namespace fw::gtk
