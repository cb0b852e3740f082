/*
 * Decodes EUC-JP byte by byte: 0x8E followed by A1–DF is a half-width katakana, 0x8F begins a JIS
 * X 0212 character whose next byte becomes the new lead, and any other lead pairs with its trail
 * through the JIS X 0208 index.
 */
#include "encoding/euc_jp_decoder.hpp"

#include "encoding/index_tables.hpp"
#include "encoding/lead_byte_loop.hpp"

namespace fw::encoding {

void EucJpDecoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) { feed_bytes(*this, bytes, out); }

void EucJpDecoder::handle(std::uint8_t byte, Utf8Writer& out) {
  if (leading_ == 0x8E && byte >= 0xA1 && byte <= 0xDF) {
    leading_ = 0;
    // Trail 0xB1 gives 0xFF61 + 0x10 = U+FF71.
    out.put(0xFF61 - 0xA1 + byte);
    return;
  }
  if (leading_ == 0x8F && byte >= 0xA1 && byte <= 0xFE) {
    // Marks that the stored lead followed 0x8F, so the pair that completes it is looked up in the
    // JIS X 0212 index.
    jis0212_ = true;
    leading_ = byte;
    return;
  }
  if (leading_ != 0) {
    const std::uint8_t leading = take_leading();
    std::uint32_t code_point = 0;
    // A lead of 0x8E or 0x8F reaches here only with an out-of-range trail, fails this test and
    // leaves code_point 0. Lead 0xB0 with trail 0xA1 gives pointer 15 * 94 = 1410.
    if (leading >= 0xA1 && leading <= 0xFE && byte >= 0xA1 && byte <= 0xFE) {
      const std::uint32_t pointer = (leading - 0xA1u) * 94 + byte - 0xA1u;
      code_point = jis0212_ ? tables::index_code_point(tables::kIndexJis0212, pointer)
                            : tables::index_code_point(tables::kIndexJis0208, pointer);
    }
    // Cleared after every pair so that the next character does not use the JIS X 0212 index.
    jis0212_ = false;
    put_pair_result(code_point, byte, out);
    return;
  }
  if (byte < 0x80) {
    out.put_ascii(byte);
  } else if (byte == 0x8E || byte == 0x8F || (byte >= 0xA1 && byte <= 0xFE)) {
    leading_ = byte;
  } else {
    out.put_replacement();
  }
}

}  // namespace fw::encoding
