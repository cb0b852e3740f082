// The rules every compiled-in image must meet.
#pragma once

#include <cstdint>

#include "core/result.hpp"
#include "rgba_image.hpp"

namespace kova_images {

// Fails unless the image is exactly width by height, holds width * height * 4
// bytes and every alpha byte is 255 (the first translucent pixel is named).
fw::Result<void> check_opaque_of_size(const RgbaImage& image, std::uint32_t width, std::uint32_t height);

}  // namespace kova_images
