#pragma once
// The application's default window icon, from raw RGBA pixels.
#include "fw/context.hpp"

namespace fw::gtk {

// Does nothing for an empty or inconsistent image.
void set_default_window_icon(const RawImage& image);

}  // namespace fw::gtk
