/*
 * Percent-encodes and percent-decodes bytes using the URL encode sets. A compile-time table holds
 * one bit per EncodeSet for every ASCII byte, built by adding each group of characters to every
 * set that lists it. in_encode_set reads that table, append_encoded and percent_encode apply it
 * byte by byte, and percent_decode turns escapes back into bytes.
 */
#include "core/url/percent_encode.hpp"

#include <array>

#include "core/url/text.hpp"

namespace fw::url_detail {
namespace {

// One bit per set, a set's bit also standing for every larger set that contains it.
using Table = std::array<unsigned char, 128>;

// There are eight sets, so each bit fits in one unsigned char.
constexpr unsigned char bit(EncodeSet set) { return static_cast<unsigned char>(1U << static_cast<unsigned>(set)); }

constexpr void add(Table& table, std::string_view chars, std::initializer_list<EncodeSet> sets) {
  for (const char c : chars) {
    for (const EncodeSet set : sets) table[static_cast<unsigned char>(c)] |= bit(set);
  }
}

constexpr Table make_table() {
  Table table{};
  const auto all = {EncodeSet::c0_control, EncodeSet::fragment, EncodeSet::query, EncodeSet::special_query,
                    EncodeSet::path,       EncodeSet::userinfo, EncodeSet::component, EncodeSet::form};
  for (unsigned c = 0; c < 0x20; ++c) {
    for (const EncodeSet set : all) table[c] |= bit(set);
  }
  // Setting all eight bits puts DEL in every set.
  table[0x7F] = 0xFF;
  add(table, " \"<>", {EncodeSet::fragment, EncodeSet::query, EncodeSet::special_query, EncodeSet::path,
                       EncodeSet::userinfo, EncodeSet::component, EncodeSet::form});
  add(table, "`", {EncodeSet::fragment, EncodeSet::path, EncodeSet::userinfo, EncodeSet::component, EncodeSet::form});
  add(table, "#", {EncodeSet::query, EncodeSet::special_query, EncodeSet::path, EncodeSet::userinfo,
                   EncodeSet::component, EncodeSet::form});
  // The apostrophe is only in special_query and form, so percent_encode("'", EncodeSet::query)
  // keeps it, while special_query gives "%27".
  add(table, "'", {EncodeSet::special_query, EncodeSet::form});
  add(table, "?^{}", {EncodeSet::path, EncodeSet::userinfo, EncodeSet::component, EncodeSet::form});
  add(table, "/:;=@[\\]|", {EncodeSet::userinfo, EncodeSet::component, EncodeSet::form});
  add(table, "$%&+,", {EncodeSet::component, EncodeSet::form});
  add(table, "!()~", {EncodeSet::form});
  return table;
}

constexpr Table table = make_table();

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  // Bytes from 0x80 up lie outside the table and are in every set, so each byte of a UTF-8
  // sequence is encoded.
  return byte >= 0x80 || (table[byte] & bit(set)) != 0;
}

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  for (const char c : text) append_encoded(out, static_cast<unsigned char>(c), set);
}

std::string percent_encode(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  append_encoded(out, text, set);
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) &&
        is_ascii_hex_digit(text[i + 2])) {
      // For "%2F" this is 2 * 16 + 15 = 47, a single byte '/'; the i += 2 and the loop step then
      // move past both digits.
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace fw::url_detail
