/*
 * Compresses one buffer into a single complete brotli stream, using the quality and window set in
 * compress.hpp. The streaming encoder is owned by a unique_ptr with a custom deleter, so it is
 * freed on every return. The whole input is handed over at once with FINISH, and the output is
 * drained in 64 KiB chunks until the encoder reports that it is done.
 */
#include "compress.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <memory>

namespace kova_asset_gen {
namespace {

struct EncoderDeleter {
  void operator()(BrotliEncoderState* state) const { BrotliEncoderDestroyInstance(state); }
};

}  // namespace

// The streaming encoder rather than BrotliEncoderCompress: the one-shot call
// writes a 16-bit-window stream for an empty input, and every blob is to carry
// the same window.
fw::Result<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> input) {
  std::unique_ptr<BrotliEncoderState, EncoderDeleter> encoder(BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
  if (!encoder || !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, kBrotliQuality) ||
      !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, kBrotliWindowBits) ||
      !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_SIZE_HINT, static_cast<std::uint32_t>(std::min<std::size_t>(input.size(), 1u << 30)))) {
    return fw::make_error("cannot set up the brotli encoder");
  }
  std::vector<std::uint8_t> out;
  const std::uint8_t* next_in = input.data();
  std::size_t available_in = input.size();
  // Each call takes what input it can and fills at most one chunk, so large outputs take several
  // passes.
  while (!BrotliEncoderIsFinished(encoder.get())) {
    std::uint8_t chunk[1 << 16];
    std::uint8_t* next_out = chunk;
    std::size_t available_out = sizeof(chunk);
    if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &available_in, &next_in,
                                     &available_out, &next_out, nullptr)) {
      return fw::make_error("brotli compression failed");
    }
    // next_out has moved past the last byte written, so this appends exactly what this pass
    // produced, possibly nothing.
    out.insert(out.end(), chunk, next_out);
  }
  return out;
}

}  // namespace kova_asset_gen
