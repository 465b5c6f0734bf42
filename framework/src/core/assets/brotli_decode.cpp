/*
 * Decompresses one Brotli stream into a growing buffer. Each call creates its own decoder, and the
 * unique_ptr deleter frees it on every return. The buffer starts at four times the input size, and
 * at least 16 KiB. It doubles whenever the decoder asks for more output room: a 10 KiB input
 * starts at 40 KiB, then grows to 80 KiB.
 */
#include "core/assets/brotli_decode.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace fw::detail {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

constexpr std::size_t kFirstChunk = 16 * 1024;

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream) {
  Decoder dec(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!dec) return std::nullopt;
  std::vector<std::uint8_t> out(std::max(kFirstChunk, stream.size() * 4));
  std::size_t avail_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::size_t written = 0;
  while (true) {
    std::size_t avail_out = out.size() - written;
    std::uint8_t* next_out = out.data() + written;
    const auto result =
        BrotliDecoderDecompressStream(dec.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // avail_out was measured from the free tail of the buffer, so this gives the total written so
    // far, not only this round's output.
    written = out.size() - avail_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (avail_in != 0) return std::nullopt;  // trailing bytes: not one clean stream
      out.resize(written);
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      out.resize(out.size() * 2);
      continue;
    }
    // An error, or more input wanted when there is none: the stream is cut short.
    return std::nullopt;
  }
}

}  // namespace fw::detail
