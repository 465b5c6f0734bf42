/*
 * Decodes a PNG held in memory into Pixels, refusing anything other than 8-bit RGBA without
 * interlacing. PngRead owns the libpng read and info structs and destroys them when it leaves
 * scope. read_from feeds libpng from a Source cursor over the span. libpng errors, including this
 * file's own truncation and format checks, longjmp back to the setjmp in read_rgba_png, which
 * throws them as runtime_error.
 */
#include "png_read.hpp"

#include <png.h>

#include <algorithm>
#include <stdexcept>

namespace qv_icon_raw {
namespace {

// Owns the libpng read structs for one image.
class PngRead {
 public:
  // The info struct is created only if the read struct exists; if either is null, construction
  // throws.
  PngRead()
      : m_png(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)),
        m_info(m_png != nullptr ? png_create_info_struct(m_png) : nullptr) {
    if (m_png == nullptr || m_info == nullptr) throw std::runtime_error("libpng: out of memory");
  }
  ~PngRead() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
  // Copying and moving are deleted so the structs always have exactly one owner and are destroyed
  // once.
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;
  PngRead(PngRead&&) = delete;
  PngRead& operator=(PngRead&&) = delete;

  [[nodiscard]] png_structp png() const { return m_png; }
  [[nodiscard]] png_infop info() const { return m_info; }

 private:
  png_structp m_png;
  png_infop m_info;
};

// offset counts the bytes already given to libpng and never exceeds bytes.size().
struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

// Checks the request against the remaining bytes before copying, and the subtraction cannot wrap
// while offset ≤ size. Example: a 100-byte file at offset 96 asked for 8 bytes calls
// png_error("truncated"), which longjmps out instead of returning.
void read_from(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  if (length > src->bytes.size() - src->offset) png_error(png, "truncated");
  std::copy_n(src->bytes.data() + src->offset, length, out);
  src->offset += length;
}

}  // namespace

Pixels read_rgba_png(std::span<const std::uint8_t> file) {
  PngRead r;
  Source src{file, 0};
  Pixels pixels;
  std::vector<png_bytep> rows;
  // libpng reports errors by longjmp; the objects above outlive the jump target.
  if (setjmp(png_jmpbuf(r.png())) != 0) throw std::runtime_error("not a readable PNG");
  // The read function has to be installed before png_read_info, because that call starts pulling
  // bytes.
  png_set_read_fn(r.png(), &src, read_from);
  png_read_info(r.png(), r.info());
  // No transforms are set, so rows arrive exactly as stored once these three checks pass.
  if (png_get_bit_depth(r.png(), r.info()) != 8 || png_get_color_type(r.png(), r.info()) != PNG_COLOR_TYPE_RGB_ALPHA ||
      png_get_interlace_type(r.png(), r.info()) != PNG_INTERLACE_NONE) {
    png_error(r.png(), "not 8-bit RGBA, non-interlaced");
  }
  pixels.width = png_get_image_width(r.png(), r.info());
  pixels.height = png_get_image_height(r.png(), r.info());
  // The size is computed in size_t before multiplying, so large dimensions do not overflow 32
  // bits. Example: 32×32 gives 4096 bytes.
  pixels.rgba.resize(static_cast<std::size_t>(pixels.width) * pixels.height * 4);
  rows.resize(pixels.height);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    // Each row pointer marks a stride of width*4 into the single contiguous buffer.
    rows[y] = pixels.rgba.data() + static_cast<std::size_t>(y) * pixels.width * 4;
  }
  png_read_image(r.png(), rows.data());
  // Reads the remainder of the file after the image data, where errors still longjmp.
  png_read_end(r.png(), nullptr);
  return pixels;
}

}  // namespace qv_icon_raw
