#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fw::url_detail {

// The percent-encode sets, each a superset of the one before it except where noted.
enum class EncodeSet {
  c0_control,
  fragment,       // c0_control + space " < > `
  query,          // c0_control + space " # < >
  special_query,  // query + '
  path,           // query + ? ^ ` { }
  userinfo,       // path + / : ; = @ [ \ ] |
  component,      // userinfo + $ % & + ,
  form,           // component + ! ' ( ) ~ (application/x-www-form-urlencoded)
};

namespace encode_table {

// One bit per set for each ASCII byte; every byte from 0x80 up is in all sets.
using Table = std::array<unsigned char, 128>;

constexpr unsigned char bit(EncodeSet set) { return static_cast<unsigned char>(1U << static_cast<unsigned>(set)); }

constexpr void add(Table& table, std::string_view chars, std::initializer_list<EncodeSet> sets) {
  for (const char c : chars) {
    for (const EncodeSet set : sets) table[static_cast<unsigned char>(c)] |= bit(set);
  }
}

constexpr Table make() {
  Table table{};
  for (unsigned c = 0; c < 0x20; ++c) table[c] = 0xFF;
  table[0x7F] = 0xFF;
  add(table, " \"<>", {EncodeSet::fragment, EncodeSet::query, EncodeSet::special_query, EncodeSet::path,
                       EncodeSet::userinfo, EncodeSet::component, EncodeSet::form});
  add(table, "`", {EncodeSet::fragment, EncodeSet::path, EncodeSet::userinfo, EncodeSet::component, EncodeSet::form});
  add(table, "#", {EncodeSet::query, EncodeSet::special_query, EncodeSet::path, EncodeSet::userinfo,
                   EncodeSet::component, EncodeSet::form});
  add(table, "'", {EncodeSet::special_query, EncodeSet::form});
  add(table, "?^{}", {EncodeSet::path, EncodeSet::userinfo, EncodeSet::component, EncodeSet::form});
  add(table, "/:;=@[\\]|", {EncodeSet::userinfo, EncodeSet::component, EncodeSet::form});
  add(table, "$%&+,", {EncodeSet::component, EncodeSet::form});
  add(table, "!()~", {EncodeSet::form});
  return table;
}

inline constexpr Table table = make();

}  // namespace encode_table

inline bool in_encode_set(unsigned char byte, EncodeSet set) {
  return byte >= 0x80 || (encode_table::table[byte] & encode_table::bit(set)) != 0;
}

// Appends the byte, percent-encoded with upper-case hex when it is in the set.
inline void append_encoded(std::string& out, unsigned char byte, EncodeSet set) {
  if (!in_encode_set(byte, set)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  constexpr char hex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(hex[byte >> 4]);
  out.push_back(hex[byte & 0xF]);
}

// UTF-8 percent-encodes well-formed UTF-8 text: every byte of a non-ASCII code point is encoded.
void append_encoded(std::string& out, std::string_view text, EncodeSet set);
std::string percent_encode(std::string_view text, EncodeSet set);

// Percent-decoding as bytes: "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace fw::url_detail
