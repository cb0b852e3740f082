// What the decoders built on a lead byte and a trail byte share (Big5, EUC-KR,
// Shift_JIS, EUC-JP; gb18030 for its two-byte form): a pair that names no
// character is one U+FFFD, and a lead byte still open at the end is one too.
#pragma once

#include <cstdint>

#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

// The last step of a trail byte: its code point, or U+FFFD when there is none
// (0). An ASCII trail byte is then read again, as itself, so that a broken
// pair never swallows a quote or a tag's bracket.
inline void put_pair_result(std::uint32_t code_point, std::uint8_t trail, Utf8Writer& out) {
  if (code_point != 0) {
    out.put(code_point);
    return;
  }
  out.put_replacement();
  if (trail < 0x80) out.put_ascii(trail);
}

// Base of the decoders whose state is the lead byte waiting for its trail
// byte (0 for none). Each keeps its own feed(), in the file of its handle(),
// so that feed_bytes' loop is compiled with handle() inlined into it.
class LeadByteDecoder {
 public:
  bool idle() const { return leading_ == 0; }

  void finish(Utf8Writer& out) {
    if (leading_ != 0) {
      leading_ = 0;
      out.put_replacement();
    }
  }

 protected:
  // The waiting lead byte, which the trail byte consumes.
  std::uint8_t take_leading() {
    const std::uint8_t leading = leading_;
    leading_ = 0;
    return leading;
  }

  std::uint8_t leading_ = 0;
};

}  // namespace fw::encoding
