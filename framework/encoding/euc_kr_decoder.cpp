/*
 * Decodes EUC-KR a byte at a time: ASCII passes through, a byte 0x81–0xFE waits as the lead, and
 * the next byte completes the pair through the EUC-KR index.
 */
#include "encoding/euc_kr_decoder.hpp"

#include "encoding/index_tables.hpp"
#include "encoding/lead_byte_loop.hpp"

namespace fw::encoding {

void EucKrDecoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) { feed_bytes(*this, bytes, out); }

void EucKrDecoder::handle(std::uint8_t byte, Utf8Writer& out) {
  if (leading_ != 0) {
    const std::uint8_t leading = take_leading();
    std::uint32_t code_point = 0;
    if (byte >= 0x41 && byte <= 0xFE) {
      // Each lead has 190 trail slots from 0x41: lead 0xB0 with trail 0xA1 gives pointer 47 * 190
      // + 96 = 9026.
      code_point = tables::index_code_point(tables::kIndexEucKr, (leading - 0x81u) * 190 + (byte - 0x41u));
    }
    put_pair_result(code_point, byte, out);
    return;
  }
  if (byte < 0x80) {
    out.put_ascii(byte);
  } else if (byte >= 0x81 && byte <= 0xFE) {
    leading_ = byte;
  } else {
    out.put_replacement();
  }
}

}  // namespace fw::encoding
