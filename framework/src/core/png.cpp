// PNG decoding through libpng's simplified API, always to 8-bit RGBA.
#include <png.h>

#include <limits>

#include "fw/tray.hpp"

namespace fw {
namespace {

// Frees libpng's read state on every path out.
class PngReader {
 public:
  // The simplified API needs the version set before the first read call.
  PngReader() { m_image.version = PNG_IMAGE_VERSION; }
  ~PngReader() { png_image_free(&m_image); }
  // Copies and moves are removed because the destructor frees the image state, and two owners
  // would free it twice.
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  PngReader(PngReader&&) = delete;
  PngReader& operator=(PngReader&&) = delete;
  png_image& get() { return m_image; }

 private:
  png_image m_image{};
};

}  // namespace

Result<Image> decode_png(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return make_error("invalid PNG: no data");
  PngReader reader;
  auto& image = reader.get();
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    return make_error(std::string("invalid PNG: ") + static_cast<const char*>(image.message));
  }
  // Asking for RGBA here makes libpng convert every source format to four 8-bit channels during
  // the finish call.
  image.format = PNG_FORMAT_RGBA;
  // Example: 1000 by 1000 needs 4,000,000 bytes and passes; 65536 by 65536 needs 2^34 and is
  // rejected before anything is allocated.
  const std::uint64_t size = std::uint64_t{image.width} * image.height * 4U;
  if (size > std::numeric_limits<std::uint32_t>::max()) return make_error("invalid PNG: image too large");
  Image out{image.width, image.height, std::vector<std::uint8_t>(static_cast<std::size_t>(size))};
  // A row stride of 0 lets libpng use width times four, and no background or colormap is given.
  if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
    return make_error(std::string("invalid PNG: ") + static_cast<const char*>(image.message));
  }
  return out;
}

}  // namespace fw
