// A decoded image that owns its pixels: RGBA, 8 bits a channel, rows top to
// bottom, no padding.
#pragma once

#include <cstdint>
#include <vector>

namespace kova_images {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

}  // namespace kova_images
