#include "core/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fw {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// The decoder's window buffer is its one large allocation: as large as the
// asset rounded up to a power of two, up to 4 MiB. Taking it fresh from the
// allocator on every call costs page faults for the whole window each time the
// allocator has handed the memory back in between, so each thread keeps the
// largest window it has used for its next decode. Its stale bytes are never
// read: the decoder refuses distances beyond what it has written.
constexpr std::size_t kWindowMinimum = std::size_t{64} << 10;
// Every block carries its size in front, so that a freed block can be kept.
constexpr std::size_t kHeader = alignof(std::max_align_t);

struct KeptWindow {
  std::byte* block = nullptr;  // header included
  std::size_t capacity = 0;
  bool in_use = false;
  ~KeptWindow() { std::free(block); }
};
thread_local KeptWindow kept_window;

void* decoder_alloc(void*, std::size_t size) {
  KeptWindow& kept = kept_window;
  if (size >= kWindowMinimum && !kept.in_use && kept.capacity >= size) {
    kept.in_use = true;
    return kept.block + kHeader;
  }
  auto* block = static_cast<std::byte*>(std::malloc(kHeader + size));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void decoder_free(void*, void* address) {
  if (!address) return;
  KeptWindow& kept = kept_window;
  std::byte* block = static_cast<std::byte*>(address) - kHeader;
  if (block == kept.block) {
    kept.in_use = false;
    return;
  }
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  if (size >= kWindowMinimum && !kept.in_use && size > kept.capacity) {
    std::free(kept.block);
    kept.block = block;
    kept.capacity = size;
    return;
  }
  std::free(block);
}

// Moves the output the decoder holds in its window onto the end of out. Once
// the decoder has reached the end of the stream, that is the rest of the
// asset and out grows once, to its exact size. A stream longer than the window
// hands its output over a window at a time; out then grows to what the input
// still to come promises at the ratio so far, and by half at least.
void take_pending_output(BrotliDecoderState* decoder, std::vector<std::uint8_t>& out, std::size_t input_left,
                         std::size_t input_used) {
  while (BrotliDecoderHasMoreOutput(decoder)) {
    std::size_t size = 0;
    const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder, &size);
    if (!chunk || size == 0) return;
    const std::size_t needed = out.size() + size;
    if (BrotliDecoderIsFinished(decoder)) {
      out.reserve(needed);
    } else if (needed > out.capacity()) {
      const double promised = input_used ? static_cast<double>(input_left) * needed / input_used : 0;
      out.reserve(std::max({needed + static_cast<std::size_t>(promised), out.capacity() + out.capacity() / 2}));
    }
    out.insert(out.end(), chunk, chunk + size);
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> blob) {
  DecoderPtr decoder(BrotliDecoderCreateInstance(decoder_alloc, decoder_free, nullptr));
  if (!decoder) return std::nullopt;

  // The stored length is the first size. Once that is full the decoder gets
  // no further room: it decodes into its own window and its output is copied
  // from there straight onto the end, with no zero-filled or intermediate
  // buffer between.
  std::vector<std::uint8_t> out(blob.size());
  const std::uint8_t* next_in = blob.data();
  std::size_t available_in = blob.size();
  std::uint8_t* next_out = out.data();
  std::size_t available_out = out.size();
  for (;;) {
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // A blob is exactly one stream; anything after it means a damaged table.
        if (available_in != 0) return std::nullopt;
        out.resize(out.size() - available_out);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() - available_out);
        take_pending_output(decoder.get(), out, available_in, blob.size() - available_in);
        next_out = out.data() + out.size();
        available_out = 0;
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // all input was given: truncated
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

EmbeddedAssets::EmbeddedAssets(AssetTable table) : table_(table) {}

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(std::string_view key) const {
  const AssetEntry* entry = table_.assets.find(key);
  if (!entry) return std::nullopt;
  return decompress_brotli(entry->blob);
}

void EmbeddedAssets::for_each(
    const std::function<void(std::string_view key, std::span<const std::uint8_t> blob)>& visit) const {
  for (const AssetEntry& entry : table_.assets.entries) visit(entry.key, entry.blob);
}

std::vector<CspHash> EmbeddedAssets::csp_hashes(std::string_view page_key) const {
  std::vector<CspHash> hashes(table_.script_hashes.begin(), table_.script_hashes.end());
  if (const PageHashes* page = table_.page_hashes.find(page_key)) {
    hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  }
  return hashes;
}

}  // namespace fw
