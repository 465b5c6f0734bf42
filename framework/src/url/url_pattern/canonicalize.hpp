#pragma once
// Encoding callbacks: each runs a piece of a component through the URL parser's rules for it.
// They throw PatternError where the URL parser would fail.
#include <optional>
#include <string>
#include <string_view>

namespace fw::url_pattern_detail {

std::string canonicalize_protocol(std::string_view value);
std::string canonicalize_username(std::string_view value);
std::string canonicalize_password(std::string_view value);
std::string canonicalize_hostname(std::string_view value);
std::string canonicalize_ipv6_hostname(std::string_view value);
std::string canonicalize_port(std::string_view value,
                              std::optional<std::string_view> protocol = std::nullopt);
std::string canonicalize_pathname(std::string_view value);
std::string canonicalize_opaque_pathname(std::string_view value);
std::string canonicalize_search(std::string_view value);
std::string canonicalize_hash(std::string_view value);

bool is_special_scheme(std::string_view scheme);
// The scheme's default port as decimal text, or nullopt.
std::optional<std::string_view> default_port(std::string_view scheme);

}  // namespace fw::url_pattern_detail
