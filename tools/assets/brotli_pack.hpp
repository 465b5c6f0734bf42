#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qv_assets {

// One complete Brotli stream at the best quality; text files get the text mode hint.
std::vector<std::uint8_t> compress_best(std::span<const std::uint8_t> plain, std::string_view key);

}  // namespace qv_assets
