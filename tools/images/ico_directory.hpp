// Reading the directory of a Windows .ico file and the bytes of its images.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/result.hpp"

namespace kova_images {

struct IcoEntry {
  std::uint32_t width = 0;   // the directory's 0 already read as 256
  std::uint32_t height = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};

// The entries in file order. Fails unless the header says "icon" and every
// entry's data lies inside the file.
fw::Result<std::vector<IcoEntry>> read_ico_directory(std::span<const std::uint8_t> file);

// The stored image of one entry (a PNG stream or a headerless BMP).
std::span<const std::uint8_t> ico_image_bytes(std::span<const std::uint8_t> file, const IcoEntry& entry);

}  // namespace kova_images
