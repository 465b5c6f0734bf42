/*
 * Two images are equal when their sizes and every byte of their RGBA data match.
 */
#include <algorithm>

#include "fw/context.hpp"

namespace fw {

bool RawImage::operator==(const RawImage& other) const {
  return width == other.width && height == other.height &&
         std::equal(rgba.begin(), rgba.end(), other.rgba.begin(), other.rgba.end());
}

}  // namespace fw
