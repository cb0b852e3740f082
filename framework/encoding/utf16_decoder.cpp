/*
 * Decodes UTF-16 by pairing bytes into code units in the chosen byte order and then pairing
 * surrogates. An odd byte at a chunk's end is kept for the next chunk.
 */
#include "encoding/utf16_decoder.hpp"

namespace fw::encoding {

void Utf16Decoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) {
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  if (has_leading_byte_ && n > 0) {
    has_leading_byte_ = false;
    // The kept byte is the first of the unit, and the chunk's first byte is its second.
    handle_code_unit(code_unit(leading_byte_, p[0]), out);
    i = 1;
  }
  for (; i + 1 < n; i += 2) handle_code_unit(code_unit(p[i], p[i + 1]), out);
  if (i < n) {
    has_leading_byte_ = true;
    leading_byte_ = p[i];
  }
}

void Utf16Decoder::finish(Utf8Writer& out) {
  // A lone byte and a pending surrogate together are still one error.
  if (has_leading_byte_ || leading_surrogate_ != 0) {
    has_leading_byte_ = false;
    leading_surrogate_ = 0;
    out.put_replacement();
  }
}

void Utf16Decoder::handle_code_unit(std::uint16_t code_unit, Utf8Writer& out) {
  if (leading_surrogate_ != 0) {
    const std::uint16_t leading = leading_surrogate_;
    leading_surrogate_ = 0;
    if (code_unit >= 0xDC00 && code_unit <= 0xDFFF) {
      // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      out.put(0x10000 + ((leading - 0xD800u) << 10) + (code_unit - 0xDC00u));
      return;
    }
    out.put_replacement();
    // The unit after an unpaired leading surrogate counts on its own.
  }
  if (code_unit >= 0xD800 && code_unit <= 0xDBFF) {
    // 0 can stand for none, since every leading surrogate is at least 0xD800.
    leading_surrogate_ = code_unit;
  } else if (code_unit >= 0xDC00 && code_unit <= 0xDFFF) {
    out.put_replacement();
  } else {
    out.put(code_unit);
  }
}

}  // namespace fw::encoding
