/*
 * Checks a decoded RGBA image against an exact size, then its byte count against that size, then
 * every alpha byte, reporting the first failure it meets.
 */
#include "image_checks.hpp"

#include <string>

namespace kova_images {

fw::Result<void> check_opaque_of_size(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
  if (image.width != width || image.height != height) {
    return fw::make_error("image is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                          ", expected " + std::to_string(width) + "x" + std::to_string(height));
  }
  // Computed in size_t so large dimensions do not wrap in 32-bit arithmetic.
  if (image.rgba.size() != std::size_t{width} * height * 4) {
    return fw::make_error("image holds " + std::to_string(image.rgba.size()) + " pixel bytes, expected " +
                          std::to_string(std::size_t{width} * height * 4));
  }
  // Starts at 3 and steps by 4 to visit only alpha bytes; byte 135 of a 32-wide image is pixel 33,
  // reported as (1, 1).
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
    if (image.rgba[i] != 255) {
      const std::size_t pixel = i / 4;
      return fw::make_error("pixel (" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) +
                            ") is not opaque (alpha " + std::to_string(image.rgba[i]) + ")");
    }
  }
  return {};
}

}  // namespace kova_images
