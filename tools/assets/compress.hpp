// Brotli at its strongest setting with a 22-bit window: the assets are
// compressed once at build time and decompressed on every request.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/result.hpp"

namespace kova_asset_gen {

inline constexpr int kBrotliQuality = 11;
inline constexpr int kBrotliWindowBits = 22;

// One complete brotli stream of the whole input.
fw::Result<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> input);

}  // namespace kova_asset_gen
