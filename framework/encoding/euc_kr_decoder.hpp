// EUC-KR decoder: KS X 1001 with the Unified Hangul Code (code page 949).
#pragma once

#include <cstdint>
#include <span>

#include "encoding/lead_byte_decoder.hpp"
#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class EucKrDecoder : public LeadByteDecoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void handle(std::uint8_t byte, Utf8Writer& out);
};

}  // namespace fw::encoding
