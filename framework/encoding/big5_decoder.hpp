// Big5 decoder: Big5 with the Hong Kong Supplementary Character Set.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class Big5Decoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void finish(Utf8Writer& out);

  bool idle() const { return leading_ == 0; }
  void handle(std::uint8_t byte, Utf8Writer& out);

 private:
  std::uint8_t leading_ = 0;
};

}  // namespace fw::encoding
