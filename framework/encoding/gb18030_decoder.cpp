/*
 * Decodes gb18030 and GBK one byte at a time, holding up to three bytes of an open sequence in
 * first_, second_ and third_. A lead 0x81–0xFE followed by a digit 0x30–0x39 starts a four-byte
 * form, which becomes a pointer mapped through the ranges tables. Any other trail byte ends a
 * two-byte pair, looked up in the gb18030 index. When a sequence breaks, the state is cleared
 * before the held bytes are read again, so each of them starts afresh.
 */
#include "encoding/gb18030_decoder.hpp"

#include <algorithm>

#include "encoding/index_tables.hpp"
#include "encoding/lead_byte_decoder.hpp"
#include "encoding/lead_byte_loop.hpp"

namespace fw::encoding {

std::uint32_t gb18030_ranges_code_point(std::uint32_t pointer) {
  // Pointers 39420 to 188999 and those above 1237575 name nothing, and the 0 tells the caller to
  // write U+FFFD.
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  const auto& pointers = tables::kGb18030RangePointers;
  // The first range starts at pointer 0, so there is always one at or below.
  const auto above = std::upper_bound(pointers.begin(), pointers.end(), pointer);
  const auto range = static_cast<std::size_t>(above - pointers.begin()) - 1;
  return tables::kGb18030RangeCodePoints[range] + pointer - pointers[range];
}

void Gb18030Decoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) {
  feed_bytes(*this, bytes, out);
}

void Gb18030Decoder::finish(Utf8Writer& out) {
  // An open sequence is one error, even when its last byte was ASCII.
  if (first_ != 0 || second_ != 0 || third_ != 0) {
    first_ = second_ = third_ = 0;
    out.put_replacement();
  }
}

void Gb18030Decoder::handle(std::uint8_t byte, Utf8Writer& out) {
  if (third_ != 0) {
    if (byte < 0x30 || byte > 0x39) {
      const std::uint8_t second = second_;
      const std::uint8_t third = third_;
      first_ = second_ = third_ = 0;
      out.put_replacement();
      // The second, third and this byte are read again.
      handle(second, out);
      handle(third, out);
      handle(byte, out);
      return;
    }
    // The third byte counts in radix 126 and the digits in radix 10: 0x81 0x30 0x82 0x31 gives 1 *
    // 10 + 1 = 11.
    const std::uint32_t pointer = (first_ - 0x81u) * (10 * 126 * 10) + (second_ - 0x30u) * (10 * 126) +
                                  (third_ - 0x81u) * 10 + (byte - 0x30u);
    first_ = second_ = third_ = 0;
    const std::uint32_t code_point = gb18030_ranges_code_point(pointer);
    if (code_point == 0) {
      out.put_replacement();
    } else {
      out.put(code_point);
    }
    return;
  }
  if (second_ != 0) {
    if (byte >= 0x81 && byte <= 0xFE) {
      third_ = byte;
      return;
    }
    const std::uint8_t second = second_;
    first_ = second_ = 0;
    out.put_replacement();
    handle(second, out);
    handle(byte, out);
    return;
  }
  if (first_ != 0) {
    if (byte >= 0x30 && byte <= 0x39) {
      second_ = byte;
      return;
    }
    const std::uint8_t leading = first_;
    first_ = 0;
    std::uint32_t code_point = 0;
    if ((byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE)) {
      // Trail 0x7F is skipped, so the 190 trails of each lead are contiguous: lead 0x81 with trail
      // 0x80 is pointer 63.
      const std::uint32_t offset = byte < 0x7F ? 0x40 : 0x41;
      code_point = tables::index_code_point(tables::kIndexGb18030, (leading - 0x81u) * 190 + (byte - offset));
    }
    put_pair_result(code_point, byte, out);
    return;
  }
  if (byte < 0x80) {
    out.put_ascii(byte);
  } else if (byte == 0x80) {
    out.put(0x20AC);
  } else if (byte <= 0xFE) {
    first_ = byte;
  } else {
    out.put_replacement();
  }
}

}  // namespace fw::encoding
