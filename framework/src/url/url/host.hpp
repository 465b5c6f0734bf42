#pragma once
// Host parsing: domains (through IDNA), IPv4 and IPv6 addresses, and opaque hosts.
// Hosts are handled in their serialized form, which is what the URL record keeps.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fw::url_detail {

// The host parser on UTF-8 input; nullopt is failure.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

// The domain parser (not strict): IDNA ToASCII, then the checks on the result.
std::optional<std::string> parse_domain(std::string_view domain);

bool ends_in_a_number(std::string_view ascii_domain);
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
std::string serialize_ipv4(std::uint32_t address);

using Ipv6Address = std::array<std::uint16_t, 8>;
std::optional<Ipv6Address> parse_ipv6(std::string_view input);
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace fw::url_detail
