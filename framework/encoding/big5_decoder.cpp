/*
 * Decodes Big5 one byte at a time: handle writes ASCII at once, keeps a lead byte in leading_, or
 * combines a kept lead with the next byte through the Big5 index.
 */
#include "encoding/big5_decoder.hpp"

#include "encoding/index_tables.hpp"
#include "encoding/lead_byte_loop.hpp"

namespace fw::encoding {

void Big5Decoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) { feed_bytes(*this, bytes, out); }

void Big5Decoder::handle(std::uint8_t byte, Utf8Writer& out) {
  if (leading_ != 0) {
    const std::uint8_t leading = take_leading();
    std::uint32_t code_point = 0;
    if ((byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE)) {
      // Trail bytes 0x40–0x7E give offsets 0–62 and 0xA1–0xFE give 63–156, so each lead covers 157
      // pointers. Lead 0x88 with trail 0x62 gives 7 * 157 + 34 = 1133, written as U+00CA U+0304.
      const std::uint32_t offset = byte < 0x7F ? 0x40 : 0x62;
      const std::uint32_t pointer = (leading - 0x81u) * 157 + (byte - offset);
      // Four pointers stand for a letter with a combining mark, which no
      // single code point covers.
      switch (pointer) {
        case 1133: out.put(0x00CA); out.put(0x0304); return;
        case 1135: out.put(0x00CA); out.put(0x030C); return;
        case 1164: out.put(0x00EA); out.put(0x0304); return;
        case 1166: out.put(0x00EA); out.put(0x030C); return;
        default: break;
      }
      code_point = tables::index_code_point(tables::kIndexBig5, pointer);
    }
    // code_point is still 0 when the trail byte is outside both ranges.
    put_pair_result(code_point, byte, out);
    return;
  }
  if (byte < 0x80) {
    out.put_ascii(byte);
  } else if (byte >= 0x81 && byte <= 0xFE) {
    // 0x80 and 0xFF are not lead bytes and are written as U+FFFD.
    leading_ = byte;
  } else {
    out.put_replacement();
  }
}

}  // namespace fw::encoding
