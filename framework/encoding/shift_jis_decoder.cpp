/*
 * Decodes Shift_JIS a byte at a time with the lead and trail state of LeadByteDecoder; single
 * bytes map directly or to half-width katakana.
 */
#include "encoding/shift_jis_decoder.hpp"

#include "encoding/index_tables.hpp"
#include "encoding/lead_byte_loop.hpp"

namespace fw::encoding {

void ShiftJisDecoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) { feed_bytes(*this, bytes, out); }

void ShiftJisDecoder::handle(std::uint8_t byte, Utf8Writer& out) {
  if (leading_ != 0) {
    const std::uint8_t leading = take_leading();
    std::uint32_t code_point = 0;
    if ((byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC)) {
      const std::uint32_t offset = byte < 0x7F ? 0x40 : 0x41;
      // Leads 0x81–0x9F and 0xE0–0xFC become 0–30 and 31–59, each with 188 trails: lead 0xF0 with
      // trail 0x40 is pointer 47 * 188 = 8836, so U+E000.
      const std::uint32_t leading_offset = leading < 0xA0 ? 0x81 : 0xC1;
      const std::uint32_t pointer = (leading - leading_offset) * 188 + byte - offset;
      if (pointer >= 8836 && pointer <= 10715) {
        out.put(0xE000 - 8836 + pointer);  // Windows end-user-defined characters
        return;
      }
      code_point = tables::index_code_point(tables::kIndexJis0208, pointer);
    }
    put_pair_result(code_point, byte, out);
    return;
  }
  // 0x80 is written as U+0080, which is why put() is used here rather than put_ascii().
  if (byte <= 0x80) {
    out.put(byte);
  } else if (byte >= 0xA1 && byte <= 0xDF) {
    out.put(0xFF61 - 0xA1 + byte);
  } else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
    leading_ = byte;
  } else {
    out.put_replacement();
  }
}

}  // namespace fw::encoding
