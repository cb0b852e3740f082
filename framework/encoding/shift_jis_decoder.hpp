// Shift_JIS decoder: JIS X 0208 with its IBM and NEC extensions, half-width
// katakana, and the Windows user-defined area as private-use code points.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class ShiftJisDecoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void finish(Utf8Writer& out);

  bool idle() const { return leading_ == 0; }
  void handle(std::uint8_t byte, Utf8Writer& out);

 private:
  std::uint8_t leading_ = 0;
};

}  // namespace fw::encoding
