#include "shell/window_events.hpp"

#include "app/layout.hpp"
#include "app/link_rest.hpp"
#include "shell/tray_host.hpp"

namespace quorvane {

void window_event_handler(const fw::Window& window, const fw::WindowEvent& event) {
  using Kind = fw::WindowEvent::Kind;
  switch (event.kind) {
    case Kind::Resized:
    case Kind::ScaleFactorChanged:
      relayout_main_window(window.app());
      break;
    case Kind::CloseRequested:
      // The window lives for the whole run so the site page keeps polling while hidden.
      put_main_window_away(window);
      fw::veto_close(event);
      link_views_switched(window.app());
      break;
    default:
      break;
  }
}

}  // namespace quorvane
