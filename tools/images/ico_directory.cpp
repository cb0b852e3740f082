/*
 * Parses the little-endian .ico header and its 16-byte directory entries into IcoEntry values,
 * checking each entry's data range against the file length so ico_image_bytes can cut out an image
 * without further checks.
 */
#include "ico_directory.hpp"

#include <string>

namespace kova_images {
namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

// Little-endian, so the bytes 0x01 0x00 read as 1.
std::uint16_t read_u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

}  // namespace

fw::Result<std::vector<IcoEntry>> read_ico_directory(std::span<const std::uint8_t> file) {
  if (file.size() < kHeaderSize) {
    return fw::make_error("icon file is shorter than its header");
  }
  // The reserved word must be 0 and the type word 1, the icon type.
  if (read_u16(file, 0) != 0 || read_u16(file, 2) != 1) {
    return fw::make_error("not an icon file (bad header)");
  }
  const std::size_t count = read_u16(file, 4);
  if (count == 0) {
    return fw::make_error("icon file holds no image");
  }
  // For example, two entries need at least 6 + 2 * 16 = 38 bytes.
  if (file.size() < kHeaderSize + count * kEntrySize) {
    return fw::make_error("icon directory runs past the end of the file");
  }
  std::vector<IcoEntry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kEntrySize;
    IcoEntry e;
    // A width or height byte of 0 stands for 256.
    e.width = file[at] == 0 ? 256 : file[at];
    e.height = file[at + 1] == 0 ? 256 : file[at + 1];
    e.bit_count = read_u16(file, at + 6);
    e.size = read_u32(file, at + 8);
    e.offset = read_u32(file, at + 12);
    // Summed in 64 bits so an offset of 0xFFFFFFF0 plus a size of 0x20 cannot wrap to 0x10 and
    // pass.
    if (std::uint64_t{e.offset} + e.size > file.size()) {
      return fw::make_error("icon image " + std::to_string(i) + " lies outside the file");
    }
    entries.push_back(e);
  }
  return entries;
}

// Expects an entry that read_ico_directory returned for this same file.
std::span<const std::uint8_t> ico_image_bytes(std::span<const std::uint8_t> file, const IcoEntry& entry) {
  return file.subspan(entry.offset, entry.size);
}

}  // namespace kova_images
