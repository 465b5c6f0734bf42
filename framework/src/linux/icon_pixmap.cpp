/*
 * Builds the a(iiay) pixmap list for a tray icon, reordering each RGBA pixel into A,R,G,B bytes.
 */
#include "icon_pixmap.hpp"

#include "glib/handles.hpp"

namespace fw::linux_desktop {

std::vector<std::uint8_t> rgba_to_argb_network(const Image& image) {
  const std::size_t pixels = std::size_t{image.width} * image.height;
  if (pixels == 0 || image.rgba.size() != pixels * 4) return {};
  std::vector<std::uint8_t> out(image.rgba.size());
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    // Alpha moves to the front: an RGBA pixel (10,20,30,255) becomes (255,10,20,30).
    out[i] = image.rgba[i + 3];
    out[i + 1] = image.rgba[i];
    out[i + 2] = image.rgba[i + 1];
    out[i + 3] = image.rgba[i + 2];
  }
  return out;
}

GVariant* icon_pixmaps(const std::optional<Image>& image) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, variant_type("a(iiay)"));
  if (image) {
    const auto argb = rgba_to_argb_network(*image);
    if (!argb.empty()) {
      // Element size 1 for bytes. The floating array is consumed by the "@ay" in the builder call.
      GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
      g_variant_builder_add(&builder, "(ii@ay)", static_cast<gint32>(image->width),
                            static_cast<gint32>(image->height), bytes);
    }
  }
  // No image, or data that fails the size check, yields an empty array.
  return g_variant_builder_end(&builder);
}

}  // namespace fw::linux_desktop
