#pragma once
// A small asset table made in the test: real Brotli streams plus a few broken ones.
#include <brotli/encode.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "fw/assets.hpp"

namespace fw::testing {

inline std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> brotli(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  const bool ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                        text.size(), reinterpret_cast<const std::uint8_t*>(text.data()),
                                        &size, out.data()) != BROTLI_FALSE;
  out.resize(ok ? size : 0);
  return out;
}

// A table of the given keys and plain texts, for a test's own cases.
class TextTable {
 public:
  void add(std::string_view key, std::string_view text) {
    m_stored.push_back(brotli(text));
    m_entries.push_back({key, m_stored.back()});
  }
  [[nodiscard]] AssetTable table() const { return AssetTable(m_entries); }

 private:
  std::deque<std::vector<std::uint8_t>> m_stored;  // keys stay the caller's
  std::vector<AssetEntry> m_entries;
};

class TestTable {
 public:
  // Keys name the plain text of the file, so a test can see which entry answered.
  TestTable() {
    add("/qva.png", brotli("\x89PNG mark"));
    add("/rail.html", brotli("rail page"));
    add("/index.html", brotli("placeholder page"));
    add("/docs.html", brotli("docs page"));
    add("/sub/index.html", brotli("sub index"));
    add("/Empty.txt", brotli(""));
    add("/corrupt.html", bytes_of("this is not brotli at all"));
    auto cut = brotli(std::string(4000, 'x') + "tail");
    cut.pop_back();
    add("/truncated.html", cut);
    auto extra = brotli("rail page");
    extra.push_back(0);
    add("/trailing.html", extra);
  }

  [[nodiscard]] AssetTable table() const { return AssetTable(m_entries); }
  [[nodiscard]] AssetTable without_index() const {
    std::vector<AssetEntry> rest;
    for (const auto& e : m_entries) {
      if (e.key != "/index.html") rest.push_back(e);
    }
    m_filtered = std::move(rest);
    return AssetTable(m_filtered);
  }

 private:
  void add(std::string key, std::vector<std::uint8_t> stored) {
    m_keys.push_back(std::move(key));
    m_stored.push_back(std::move(stored));
    m_entries.push_back({m_keys.back(), m_stored.back()});
  }

  std::deque<std::string> m_keys;  // deques keep the addresses the entries point at
  std::deque<std::vector<std::uint8_t>> m_stored;
  std::vector<AssetEntry> m_entries;
  mutable std::vector<AssetEntry> m_filtered;
};

inline std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace fw::testing
