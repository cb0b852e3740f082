// gb18030 decoder, which GBK shares: one, two and four-byte sequences.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class Gb18030Decoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void finish(Utf8Writer& out);

  bool idle() const { return first_ == 0; }
  void handle(std::uint8_t byte, Utf8Writer& out);

 private:
  std::uint8_t first_ = 0;
  std::uint8_t second_ = 0;
  std::uint8_t third_ = 0;
};

// The index gb18030 ranges code point for a four-byte pointer, 0 for none.
std::uint32_t gb18030_ranges_code_point(std::uint32_t pointer);

}  // namespace fw::encoding
