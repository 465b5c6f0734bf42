#pragma once
#include "fw/app.hpp"
#include "fw/window.hpp"

namespace quorvane {

// Resize and scale changes lay `main` out again; a close request hides the window instead.
void window_event_handler(const fw::Window& window, const fw::WindowEvent& event);

}  // namespace quorvane
