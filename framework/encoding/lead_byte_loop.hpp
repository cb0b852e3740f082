// The feed loop shared by the decoders whose ASCII bytes stand for themselves
// whenever no sequence is open: runs of such bytes are copied in one go.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/ascii.hpp"
#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

// `Decoder` has idle() (no sequence open) and handle(byte, out).
template <class Decoder>
void feed_bytes(Decoder& decoder, std::span<const std::uint8_t> bytes, Utf8Writer& out) {
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (decoder.idle()) {
      const std::size_t run = ascii::prefix_length(p + i, n - i);
      out.append(p + i, run);
      i += run;
      if (i == n) break;
    }
    decoder.handle(p[i++], out);
  }
}

}  // namespace fw::encoding
