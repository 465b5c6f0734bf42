/*
 * Sets GTK's default icon for every later window from a raw RGBA buffer.
 */
#include "gtk/window_icon.hpp"

#include <gtk/gtk.h>

#include "glib/handles.hpp"

namespace fw::gtk {

void set_default_window_icon(const RawImage& image) {
  const auto stride = static_cast<std::size_t>(image.width) * 4;
  // A 16×16 image needs 16·4·16 = 1024 bytes; any other size, or a zero side, leaves the icon
  // unchanged.
  if (image.width == 0 || image.height == 0 || image.rgba.size() != stride * image.height) return;
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(stride)));
  g_bytes_unref(bytes);
  gtk_window_set_default_icon(pixbuf.get());
}

}  // namespace fw::gtk
