// Shift_JIS decoder: JIS X 0208 with its IBM and NEC extensions, half-width
// katakana, and the Windows user-defined area as private-use code points.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/lead_byte_decoder.hpp"
#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class ShiftJisDecoder : public LeadByteDecoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void handle(std::uint8_t byte, Utf8Writer& out);
};

}  // namespace fw::encoding
