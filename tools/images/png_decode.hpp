// PNG decoding with libpng into RgbaImage, whatever the file's colour type.
#pragma once

#include <cstdint>
#include <span>

#include "core/result.hpp"
#include "rgba_image.hpp"

namespace kova_images {

bool has_png_signature(std::span<const std::uint8_t> bytes);

fw::Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace kova_images
