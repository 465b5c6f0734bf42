/*
 * Encodes a straight RGBA buffer as an 8-bit, non-interlaced PNG held in memory. PngWrite owns the
 * libpng write and info structs. append and flush send libpng's output into a vector instead of a
 * file. encode_png checks the buffer size, points rows into the caller's pixels and runs libpng's
 * one-shot write with no transforms at zlib level 9. A libpng error longjmps back and becomes a
 * runtime_error.
 */
#include "png_writer.hpp"

#include <png.h>

#include <stdexcept>

namespace qv_icons {
namespace {

// Owns the libpng write structs for one image.
class PngWrite {
 public:
  PngWrite()
      : m_png(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)),
        m_info(m_png != nullptr ? png_create_info_struct(m_png) : nullptr) {
    if (m_png == nullptr || m_info == nullptr) throw std::runtime_error("libpng: out of memory");
  }
  // Destroys both structs once the encoding is done or has failed.
  ~PngWrite() { png_destroy_write_struct(&m_png, &m_info); }
  // Copying and moving are deleted so the structs always have exactly one owner and are destroyed
  // once.
  PngWrite(const PngWrite&) = delete;
  PngWrite& operator=(const PngWrite&) = delete;
  PngWrite(PngWrite&&) = delete;
  PngWrite& operator=(PngWrite&&) = delete;

  [[nodiscard]] png_structp png() const { return m_png; }
  [[nodiscard]] png_infop info() const { return m_info; }

 private:
  png_structp m_png;
  png_infop m_info;
};

// The io pointer is the vector given to png_set_write_fn, and each piece of output is appended in
// the order libpng emits it.
void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// There is nothing to flush, since every byte already sits in the vector.
void flush(png_structp /*png*/) {}

}  // namespace

std::vector<std::uint8_t> encode_png(std::uint32_t width, std::uint32_t height,
                                     std::span<const std::uint8_t> rgba) {
  // The buffer must be exactly width × height × 4 bytes; for example, 32×32 needs 4096. A mismatch
  // throws before libpng is involved.
  if (rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    throw std::invalid_argument("pixel buffer does not match the size");
  }
  std::vector<std::uint8_t> out;
  PngWrite w;
  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // libpng takes non-const row pointers but only reads them when writing.
    rows[y] = const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * width * 4);
  }
  // libpng reports errors by longjmp; nothing with a destructor is created past this point.
  if (setjmp(png_jmpbuf(w.png())) != 0) throw std::runtime_error("libpng: cannot encode");
  png_set_write_fn(w.png(), &out, append, flush);
  png_set_compression_level(w.png(), 9);
  png_set_IHDR(w.png(), w.info(), width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The row pointers refer into the caller's span, which must stay alive through png_write_png.
  png_set_rows(w.png(), w.info(), rows.data());
  // With the identity transform the bytes are written as given, with no byte swapping or
  // stripping.
  png_write_png(w.png(), w.info(), PNG_TRANSFORM_IDENTITY, nullptr);
  return out;
}

}  // namespace qv_icons
