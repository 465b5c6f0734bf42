#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fw::detail {

// Decompresses exactly one complete Brotli stream; nothing when the stream is corrupt,
// truncated or followed by other bytes.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream);

}  // namespace fw::detail
