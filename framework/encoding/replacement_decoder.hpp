// replacement decoder: any input at all is one U+FFFD. It stands in for
// encodings (ISO-2022-KR, HZ-GB-2312, ...) whose content is not decoded.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class ReplacementDecoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) {
    if (!bytes.empty() && !error_returned_) {
      error_returned_ = true;
      out.put_replacement();
    }
  }
  void finish(Utf8Writer&) {}

 private:
  bool error_returned_ = false;
};

}  // namespace fw::encoding
