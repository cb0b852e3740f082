// Finding runs of ASCII bytes, which every decoder here except UTF-16's and
// ISO-2022-JP's passes through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fw::encoding {

// How many bytes from the start of `bytes` are below 0x80.
inline std::size_t ascii_prefix_length(const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < count && bytes[i] < 0x80) ++i;
  return i;
}

}  // namespace fw::encoding
