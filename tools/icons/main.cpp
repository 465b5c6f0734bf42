// Draws the product mark and writes every picture made of it into the source tree.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <stdexcept>
#include <vector>

#include "containers.hpp"
#include "mark.hpp"
#include "png_writer.hpp"

namespace {

// Draws and encodes the mark at size×size. Each call draws afresh, so a size used both as a single
// file and in a container is drawn twice.
std::vector<std::uint8_t> mark_png(std::uint32_t size) {
  return qv_icons::encode_png(size, size, qv_icons::draw_mark(size));
}

// Truncates any existing file. The stream state is checked after the write, so a failed open and a
// failed write both throw with the path.
void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  std::cout << path.string() << ": " << bytes.size() << " bytes\n";
}

// Keeps the given order, which becomes the entry order inside the container.
std::vector<qv_icons::SizedPng> sized(std::initializer_list<std::uint32_t> sizes) {
  std::vector<qv_icons::SizedPng> images;
  for (const auto size : sizes) images.push_back({size, mark_png(size)});
  return images;
}

}  // namespace

// Exits with 2 on wrong usage, 1 on any exception and 0 when every file is written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qv_icon_gen <source tree>\n";
    return 2;
  }
  try {
    const std::filesystem::path root = argv[1];
    const auto icons = root / "desktop" / "icons";
    // Only desktop/icons is created. root/dist must already exist, or the first write throws.
    std::filesystem::create_directories(icons);
    write_file(root / "dist" / "qva.png", mark_png(96));
    write_file(icons / "32x32.png", mark_png(32));
    write_file(icons / "128x128.png", mark_png(128));
    write_file(icons / "128x128@2x.png", mark_png(256));
    // Every size here is within make_ico's 1 to 256 range.
    write_file(icons / "icon.ico", qv_icons::make_ico(sized({16, 24, 32, 48, 64, 128, 256})));
    // Every size here has a type in icns_type.
    write_file(icons / "icon.icns", qv_icons::make_icns(sized({16, 32, 64, 128, 256, 512})));
  } catch (const std::exception& e) {
    std::cerr << "qv_icon_gen: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
