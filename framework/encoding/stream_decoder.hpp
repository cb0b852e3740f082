// One decoder instance of any encoding, fed in chunks: a sequence cut by a
// chunk boundary is completed by the next chunk. finish() marks the end of
// input, where an open sequence becomes U+FFFD.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "encoding/big5_decoder.hpp"
#include "encoding/decoder.hpp"
#include "encoding/euc_jp_decoder.hpp"
#include "encoding/euc_kr_decoder.hpp"
#include "encoding/gb18030_decoder.hpp"
#include "encoding/iso_2022_jp_decoder.hpp"
#include "encoding/replacement_decoder.hpp"
#include "encoding/shift_jis_decoder.hpp"
#include "encoding/single_byte_decoder.hpp"
#include "encoding/utf16_decoder.hpp"
#include "encoding/utf8_decoder.hpp"
#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class StreamDecoder {
 public:
  explicit StreamDecoder(Encoding encoding);

  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void finish(Utf8Writer& out);

  // How much UTF-8 to make room for before decoding all of `bytes`.
  std::size_t expected_size(std::span<const std::uint8_t> bytes) const;

 private:
  using Any = std::variant<Utf8Decoder, SingleByteDecoder, Gb18030Decoder, Big5Decoder, EucJpDecoder,
                           Iso2022JpDecoder, ShiftJisDecoder, EucKrDecoder, ReplacementDecoder, Utf16Decoder>;
  static Any make(Encoding encoding);

  Any decoder_;
};

}  // namespace fw::encoding
