#include "core/assets.hpp"

#include <brotli/decode.h>

#include <memory>

namespace fw {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

}  // namespace

std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> blob) {
  DecoderPtr decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  // The stored length is the first guess; text assets grow it a few times.
  std::vector<std::uint8_t> out(blob.size());
  const std::uint8_t* next_in = blob.data();
  std::size_t available_in = blob.size();
  std::size_t written = 0;
  for (;;) {
    std::uint8_t* next_out = out.data() + written;
    std::size_t available_out = out.size() - written;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    written = out.size() - available_out;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // A blob is exactly one stream; anything after it means a damaged table.
        if (available_in != 0) return std::nullopt;
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() < 64 ? 64 : out.size() * 2);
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
