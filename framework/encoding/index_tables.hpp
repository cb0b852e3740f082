// Tables generated at build time from the Encoding Standard's data
// (data/encodings.json, data/indexes.json; see tools/encoding). Index tables
// hold 0 where the standard's index has no code point for a pointer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "encoding/decoder.hpp"

namespace fw::encoding::tables {

struct LabelEntry {
  std::string_view label;
  Encoding encoding;
};

// Every byte of a single-byte encoding as its UTF-8 bytes (first byte in the
// low bits) with their count in the top byte; unmapped bytes hold U+FFFD. ASCII
// is in the table too, so that the decoder's loop has no branch per byte.
using SingleByteTable = std::array<std::uint32_t, 256>;

extern const std::span<const LabelEntry> kLabels;  // sorted by label
extern const std::size_t kLongestLabel;
extern const std::array<std::string_view, kEncodingCount> kEncodingNames;
extern const std::array<const SingleByteTable*, kEncodingCount> kSingleByteTables;  // null if not single-byte

extern const std::span<const std::uint32_t> kIndexBig5;
extern const std::span<const std::uint16_t> kIndexEucKr;
extern const std::span<const std::uint16_t> kIndexGb18030;
extern const std::span<const std::uint16_t> kIndexJis0208;
extern const std::span<const std::uint16_t> kIndexJis0212;
// Index gb18030 ranges: ascending pointers and the code point at each.
extern const std::span<const std::uint32_t> kGb18030RangePointers;
extern const std::span<const std::uint32_t> kGb18030RangeCodePoints;

// The index code point at `pointer`, or 0 when there is none.
template <class T>
inline std::uint32_t index_code_point(std::span<const T> index, std::uint32_t pointer) {
  return pointer < index.size() ? index[pointer] : 0;
}

}  // namespace fw::encoding::tables
