#pragma once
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

bool in_encode_set(unsigned char byte, EncodeSet set);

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
