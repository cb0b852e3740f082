// EUC-KR decoder: KS X 1001 with the Unified Hangul Code (code page 949).
#pragma once

#include <cstdint>
#include <span>

#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class EucKrDecoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void finish(Utf8Writer& out);

  bool idle() const { return leading_ == 0; }
  void handle(std::uint8_t byte, Utf8Writer& out);

 private:
  std::uint8_t leading_ = 0;
};

}  // namespace fw::encoding
