/*
 * Decodes single-byte encodings through a 256-entry table of prepacked UTF-8. ASCII runs are
 * copied straight, and then a block of up to kBlock bytes is converted into reserved room.
 * room_needed() sums the same table counts so that a caller can reserve once.
 */
#include "encoding/single_byte_decoder.hpp"

#include <algorithm>

#include "encoding/ascii.hpp"

namespace fw::encoding {

namespace {

// Bytes handled per output reservation; each may need three bytes of UTF-8.
constexpr std::size_t kBlock = 4096;

constexpr tables::SingleByteTable make_x_user_defined_table() {
  tables::SingleByteTable table{};
  for (std::uint32_t byte = 0; byte < 0x80; ++byte) table[byte] = byte | (1u << 24);
  for (std::uint32_t byte = 0x80; byte <= 0xFF; ++byte) {
    const std::uint32_t code_point = 0xF780 + byte - 0x80;
    // U+F780, from byte 0x80, packs as 0xEF, 0x9E, 0x80 with count 3.
    table[byte] = (0xE0 | (code_point >> 12)) | ((0x80 | ((code_point >> 6) & 0x3F)) << 8) |
                  ((0x80 | (code_point & 0x3F)) << 16) | (3u << 24);
  }
  return table;
}

constexpr tables::SingleByteTable kXUserDefined = make_x_user_defined_table();

}  // namespace

const tables::SingleByteTable& x_user_defined_table() { return kXUserDefined; }

std::size_t SingleByteDecoder::room_needed(std::span<const std::uint8_t> bytes) const {
  const tables::SingleByteTable& table = *table_;
  std::size_t size = 0;
  for (const std::uint8_t byte : bytes) size += table[byte] >> 24;
  // The 3 * kBlock covers the three bytes per input byte that each block reserves beyond what it
  // keeps.
  return size + 3 * kBlock;
}

void SingleByteDecoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) {
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  const tables::SingleByteTable& table = *table_;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = ascii::prefix_length(p + i, n - i);
    out.append(p + i, run);
    i += run;
    // ASCII after the first non-ASCII byte stays in the block, since the table maps it too.
    const std::size_t end = std::min(n, i + kBlock);
    char* dst = out.room(3 * (end - i));
    std::size_t written = 0;
    for (; i < end; ++i) {
      // Three bytes are always written; the count says how many were meant.
      const std::uint32_t entry = table[p[i]];
      dst[written] = static_cast<char>(entry & 0xFF);
      dst[written + 1] = static_cast<char>((entry >> 8) & 0xFF);
      dst[written + 2] = static_cast<char>((entry >> 16) & 0xFF);
      // Advancing by the count leaves the unneeded bytes to be overwritten by the next entry.
      written += entry >> 24;
    }
    out.advance(written);
  }
}

}  // namespace fw::encoding
