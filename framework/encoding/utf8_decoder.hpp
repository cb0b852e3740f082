// UTF-8 decoder: each maximal invalid part becomes one U+FFFD, as the
// Unicode Standard's best practice and the Encoding Standard's decoder do.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class Utf8Decoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void finish(Utf8Writer& out);

 private:
  // One byte at a time, for a sequence that a chunk boundary cuts.
  void handle(std::uint8_t byte, Utf8Writer& out);
  void reset();

  std::uint32_t code_point_ = 0;
  std::uint8_t bytes_seen_ = 0;
  std::uint8_t bytes_needed_ = 0;
  std::uint8_t lower_boundary_ = 0x80;
  std::uint8_t upper_boundary_ = 0xBF;
};

}  // namespace fw::encoding
