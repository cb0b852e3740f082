// EUC-JP decoder: JIS X 0208, JIS X 0212 after 0x8F, half-width katakana
// after 0x8E.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/lead_byte_decoder.hpp"
#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class EucJpDecoder : public LeadByteDecoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void handle(std::uint8_t byte, Utf8Writer& out);

 private:
  bool jis0212_ = false;
};

}  // namespace fw::encoding
