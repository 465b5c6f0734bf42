/*
 * Builds an in-memory asset table for tests. Each file's text is compressed with Brotli at default
 * settings and kept alongside its key, and each table entry is made from those kept copies.
 */
#pragma once
// A small built-in page table for the tests, stored as Brotli streams like the real one.
#include <brotli/encode.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fw/assets.hpp"

namespace fw_gtk_test {

class Assets {
 public:
  Assets(std::initializer_list<std::pair<std::string, std::string>> files) {
    for (const auto& [key, text] : files) add(key, text);
  }
  [[nodiscard]] fw::AssetTable table() const { return fw::AssetTable(m_entries); }

 private:
  void add(const std::string& key, std::string_view text) {
    // Sized to Brotli's worst case plus a margin; size goes in as the capacity and comes back as
    // the compressed length.
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                          text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                          out.data());
    out.resize(size);
    m_keys.push_back(key);
    m_stored.push_back(std::move(out));
    m_entries.push_back({m_keys.back(), m_stored.back()});
  }
  // Deques, because adding to them never moves existing elements, so the keys and bytes each entry
  // was made from stay in place as more files are added.
  std::deque<std::string> m_keys;
  std::deque<std::vector<std::uint8_t>> m_stored;
  std::vector<fw::AssetEntry> m_entries;
};

}  // namespace fw_gtk_test
