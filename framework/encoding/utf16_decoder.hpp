// UTF-16BE and UTF-16LE decoder: unpaired surrogates and an odd last byte
// become U+FFFD.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void finish(Utf8Writer& out);

 private:
  void handle_code_unit(std::uint16_t code_unit, Utf8Writer& out);
  std::uint16_t code_unit(std::uint8_t first, std::uint8_t second) const {
    return big_endian_ ? static_cast<std::uint16_t>((first << 8) | second)
                       : static_cast<std::uint16_t>((second << 8) | first);
  }

  bool big_endian_;
  bool has_leading_byte_ = false;
  std::uint8_t leading_byte_ = 0;
  std::uint16_t leading_surrogate_ = 0;  // 0 for none
};

}  // namespace fw::encoding
