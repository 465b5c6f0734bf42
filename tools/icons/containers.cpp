/*
 * Wraps finished PNG byte streams in .ico and .icns containers without re-encoding them. Small
 * helpers append integers in little-endian order for ico or big-endian order for icns. icns_type
 * maps a pixel size to its four-character block type. make_ico writes a header, one directory
 * entry per image and then the PNGs in the same order. make_icns writes a length-prefixed file
 * header followed by one tagged block per image.
 */
#include "containers.hpp"

#include <stdexcept>
#include <string_view>

namespace qv_icons {
namespace {

// Writes the low byte first and drops bits above 16. Example: 0x1234 becomes 34 12.
void put_le16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xffU));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xffU));
}

// Example: 0x00012345 becomes 45 23 01 00.
void put_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put_le16(out, v & 0xffffU);
  put_le16(out, v >> 16);
}

// Writes the high byte first. Example: 0x00000110 becomes 00 00 01 10.
void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xffU));
}

// Writes the tag's raw characters with no length or terminator; callers pass four-character tags.
void put_tag(std::vector<std::uint8_t>& out, std::string_view tag) { out.insert(out.end(), tag.begin(), tag.end()); }

// Only these six sizes have a type. Any other size throws, which aborts the whole make_icns.
std::string_view icns_type(std::uint32_t size) {
  switch (size) {
    case 16: return "icp4";
    case 32: return "icp5";
    case 64: return "icp6";
    case 128: return "ic07";
    case 256: return "ic08";
    case 512: return "ic09";
    default: throw std::invalid_argument("no icns type for this size");
  }
}

}  // namespace

std::vector<std::uint8_t> make_ico(const std::vector<SizedPng>& images) {
  constexpr std::uint32_t kHeader = 6;
  constexpr std::uint32_t kEntry = 16;
  std::vector<std::uint8_t> out;
  put_le16(out, 0);  // reserved
  put_le16(out, 1);  // icon
  put_le16(out, static_cast<std::uint32_t>(images.size()));
  // The first image's data starts right after the 6-byte header and the 16-byte entries. Example:
  // 7 images give 6 + 112 = 118.
  auto offset = static_cast<std::uint32_t>(kHeader + kEntry * images.size());
  for (const auto& image : images) {
    if (image.size == 0 || image.size > 256) throw std::invalid_argument("ico sizes are 1 to 256");
    // The one-byte width and height fields cannot hold 256, so 0 stands for it.
    const std::uint8_t side = image.size == 256 ? 0 : static_cast<std::uint8_t>(image.size);  // 0 means 256
    out.push_back(side);
    out.push_back(side);
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    put_le16(out, 1);  // colour planes
    put_le16(out, 32);  // bits per pixel
    put_le32(out, static_cast<std::uint32_t>(image.png.size()));
    put_le32(out, offset);
    // The offset grows by each PNG's length in entry order, which matches the order the data is
    // appended below.
    offset += static_cast<std::uint32_t>(image.png.size());
  }
  for (const auto& image : images) out.insert(out.end(), image.png.begin(), image.png.end());
  return out;
}

std::vector<std::uint8_t> make_icns(const std::vector<SizedPng>& images) {
  constexpr std::uint32_t kBlockHeader = 8;
  std::uint32_t total = kBlockHeader;
  // The total must be known up front because the header precedes the blocks; it is 8 plus 8 plus
  // the length for each image. Example: PNGs of 100 and 200 bytes give 8 + 108 + 208 = 324.
  for (const auto& image : images) total += kBlockHeader + static_cast<std::uint32_t>(image.png.size());
  std::vector<std::uint8_t> out;
  put_tag(out, "icns");
  put_be32(out, total);
  for (const auto& image : images) {
    put_tag(out, icns_type(image.size));
    // A block's length includes its own 8-byte header.
    put_be32(out, kBlockHeader + static_cast<std::uint32_t>(image.png.size()));
    out.insert(out.end(), image.png.begin(), image.png.end());
  }
  return out;
}

}  // namespace qv_icons
