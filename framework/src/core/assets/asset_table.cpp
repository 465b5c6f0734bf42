/*
 * Looks up compressed assets by exact key and compares whole tables. get searches the entries in
 * order and decompresses the first match's stored bytes with brotli_decode, so a key whose stored
 * stream is corrupt also yields nothing. Equality needs the same number of entries in the same
 * order, with identical keys and identical stored bytes.
 */
#include <algorithm>

#include "core/assets/brotli_decode.hpp"
#include "fw/assets.hpp"

namespace fw {

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [key](const AssetEntry& e) { return e.key == key; });
  if (it == m_entries.end()) return std::nullopt;
  // Nothing is cached: every caller gets a buffer of its own.
  return detail::brotli_decode(it->stored);
}

std::vector<std::string> AssetTable::page_hashes(std::string_view /*key*/) const { return {}; }

bool AssetTable::operator==(const AssetTable& other) const {
  return std::equal(m_entries.begin(), m_entries.end(), other.m_entries.begin(), other.m_entries.end(),
                    [](const AssetEntry& a, const AssetEntry& b) {
                      return a.key == b.key && std::equal(a.stored.begin(), a.stored.end(),
                                                          b.stored.begin(), b.stored.end());
                    });
}

}  // namespace fw
