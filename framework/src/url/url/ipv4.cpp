/*
 * Recognises and serializes IPv4 hosts in the loose forms the host parser accepts.
 * ends_in_a_number decides whether a domain should be treated as an address at all; parse_ipv4
 * then splits on dots, reads each part with parse_ipv4_number in decimal, hex or octal, and packs
 * the parts into 32 bits, and serialize_ipv4 writes the dotted-decimal form.
 */
#include <cstddef>
#include <vector>

#include "url/host.hpp"
#include "url/text.hpp"

namespace fw::url_detail {
namespace {

// Values past 2^32 are all failures in the end, so parsing stops growing them there.
constexpr std::uint64_t too_big = std::uint64_t{1} << 32;

// The IPv4 number parser: decimal, "0x" hex or leading-zero octal; nullopt is failure.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  // "0x" with nothing after it reads as 0, since the digit loop never runs; "08" fails, as 8 is no
  // octal digit.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char c : input) {
    const bool digit = radix == 16 ? is_ascii_hex_digit(c) : (c >= '0' && c < static_cast<char>('0' + radix));
    if (!digit) return std::nullopt;
    value = value * radix + static_cast<unsigned>(hex_value(c));
    // Clamping at 2^32 keeps the product from overflowing while still failing every later range
    // check.
    if (value > too_big) value = too_big;
  }
  return value;
}

std::vector<std::string_view> split_on_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

}  // namespace

bool ends_in_a_number(std::string_view ascii_domain) {
  // A single trailing dot is ignored: "1.2.3." ends in "3" and counts as a number.
  if (ascii_domain.ends_with('.')) ascii_domain.remove_suffix(1);
  const std::size_t dot = ascii_domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? ascii_domain : ascii_domain.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (const char c : last) all_digits = all_digits && is_ascii_digit(c);
  return all_digits || parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split_on_dots(input);
  // One trailing empty part, from a final dot, is dropped; any other empty part fails in
  // parse_ipv4_number.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const auto part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
  return out;
}

}  // namespace fw::url_detail
