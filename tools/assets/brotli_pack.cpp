/*
 * Compresses one buffer into a single complete Brotli stream, with the encoder at maximum quality
 * and the default window. Text mode is chosen when the key ends in one of the listed text
 * extensions. The encoder lives in a unique_ptr with a deleter that destroys the instance, so it
 * is freed on both return and throw. All input is offered under FINISH, and output is drained
 * through a 16384-byte chunk until the encoder reports the stream finished.
 */
#include "brotli_pack.hpp"

#include <brotli/encode.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace qv_assets {
namespace {

struct EncoderDeleter {
  void operator()(BrotliEncoderState* s) const { BrotliEncoderDestroyInstance(s); }
};
using Encoder = std::unique_ptr<BrotliEncoderState, EncoderDeleter>;

// Case-sensitive suffix match: "app.mjs" is text, while "app.JS" and "logo.png" are generic.
bool is_text(std::string_view key) {
  for (const std::string_view ext : {".html", ".css", ".js", ".mjs", ".json", ".svg", ".txt"}) {
    if (key.ends_with(ext)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::uint8_t> compress_best(std::span<const std::uint8_t> plain, std::string_view key) {
  Encoder enc(BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
  if (!enc) throw std::runtime_error("brotli: out of memory");
  BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_QUALITY, BROTLI_MAX_QUALITY);
  BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_LGWIN, BROTLI_DEFAULT_WINDOW);
  BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_MODE, is_text(key) ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC);
  // The size hint is advisory; it lets the encoder tune itself for the total input length.
  BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_SIZE_HINT, static_cast<std::uint32_t>(plain.size()));

  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 16384> chunk{};
  std::size_t avail_in = plain.size();
  const std::uint8_t* next_in = plain.data();
  while (true) {
    std::size_t avail_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    // Under FINISH each pass consumes input and fills the chunk. Empty input still produces a
    // complete stream, because FINISH writes the stream end.
    if (BrotliEncoderCompressStream(enc.get(), BROTLI_OPERATION_FINISH, &avail_in, &next_in, &avail_out,
                                    &next_out, nullptr) == BROTLI_FALSE) {
      throw std::runtime_error("brotli: cannot compress");
    }
    // next_out has advanced past the bytes written, so only those bytes are appended.
    out.insert(out.end(), chunk.data(), next_out);
    // Stops when the encoder is finished, not when the input runs out, because output can still be
    // pending after the last input byte is consumed.
    if (BrotliEncoderIsFinished(enc.get()) != BROTLI_FALSE) break;
  }
  return out;
}

}  // namespace qv_assets
