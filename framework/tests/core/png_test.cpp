/*
 * Builds PNG files in memory with libpng's simplified write API and checks fw::decode_png against
 * them. Exact RGBA round-tripping, including zero and partial alpha, is tested, along with
 * widening RGB to opaque RGBA. Empty, random and truncated inputs must each fail with a message
 * beginning "invalid PNG".
 */
#include <gtest/gtest.h>

#include <png.h>

#include <vector>

#include "fw/tray.hpp"

namespace {

// png_image_write_to_memory is called first with a null buffer to learn the needed size, then
// again to write into a buffer of that size. The final resize trims to the bytes actually written.
// A row stride of 0 lets libpng derive the row length from the width and format.
std::vector<std::uint8_t> encode(std::uint32_t width, std::uint32_t height, png_uint_32 format,
                                 const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr), 0);
  std::vector<std::uint8_t> out(size);
  EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr), 0);
  out.resize(size);
  return out;
}

// Two 2-by-2 rows of four bytes each; the alpha values 0 and 128 must come back unchanged, so
// colour is not multiplied by alpha.
TEST(DecodePng, RgbaComesBackPixelForPixel) {
  const std::vector<std::uint8_t> pixels{255, 0,   0,   255, 0,  255, 0,   128,  // top row
                                         0,   0,   255, 0,   10, 20,  30,  40};  // bottom row
  const auto decoded = fw::decode_png(encode(2, 2, PNG_FORMAT_RGBA, pixels));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ(decoded->width, 2U);
  EXPECT_EQ(decoded->height, 2U);
  EXPECT_EQ(decoded->rgba, pixels);
}

TEST(DecodePng, OtherFormatsAreWidenedToOpaqueRgba) {
  // The three bytes 1, 2, 3 become 1, 2, 3, 255.
  const auto decoded = fw::decode_png(encode(1, 1, PNG_FORMAT_RGB, {1, 2, 3}));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->rgba, (std::vector<std::uint8_t>{1, 2, 3, 255}));
}

TEST(DecodePng, DamagedInputIsAnError) {
  auto bytes = encode(1, 1, PNG_FORMAT_RGBA, {1, 2, 3, 4});
  const std::vector<std::uint8_t> empty;
  const std::vector<std::uint8_t> garbage{1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The first 40 bytes of a valid file.
  const std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + 40);
  for (const auto* input : {&empty, &garbage, &truncated}) {
    const auto decoded = fw::decode_png(*input);
    ASSERT_FALSE(decoded.ok());
    // rfind with start position 0 returns 0 only when the message begins with "invalid PNG".
    EXPECT_EQ(decoded.error().message.rfind("invalid PNG", 0), 0U) << decoded.error().message;
  }
}

}  // namespace
