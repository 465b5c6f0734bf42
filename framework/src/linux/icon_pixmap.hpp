#pragma once
// Tray images as StatusNotifierItem pixmaps: a(iiay), each ARGB32 in network byte order.
#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "fw/tray.hpp"

namespace fw::linux_desktop {

// RGBA rows to A,R,G,B bytes per pixel; empty when the pixel data does not match the size.
std::vector<std::uint8_t> rgba_to_argb_network(const Image& image);

// A floating a(iiay): one pixmap for an image, none without one.
GVariant* icon_pixmaps(const std::optional<Image>& image);

}  // namespace fw::linux_desktop
