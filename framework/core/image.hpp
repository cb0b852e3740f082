// A raw image the framework shows as is: RGBA, 8 bits a channel, rows from top
// to bottom with no padding, so the pixel bytes are width * height * 4. The
// bytes are not owned; they usually lie in the program's read-only data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {

struct Image {
  const std::uint8_t* rgba;
  std::uint32_t width;
  std::uint32_t height;

  std::size_t byte_count() const { return std::size_t{width} * height * 4; }
};

}  // namespace fw
