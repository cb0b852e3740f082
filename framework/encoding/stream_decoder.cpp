#include "encoding/stream_decoder.hpp"

#include "encoding/index_tables.hpp"

namespace fw::encoding {

StreamDecoder::StreamDecoder(Encoding encoding) : decoder_(make(encoding)) {}

StreamDecoder::Any StreamDecoder::make(Encoding encoding) {
  const auto ordinal = static_cast<std::size_t>(encoding);
  if (ordinal < kEncodingCount && tables::kSingleByteTables[ordinal] != nullptr) {
    return SingleByteDecoder(*tables::kSingleByteTables[ordinal]);
  }
  switch (encoding) {
    case Encoding::Gbk:
    case Encoding::Gb18030:
      return Gb18030Decoder{};
    case Encoding::Big5:
      return Big5Decoder{};
    case Encoding::EucJp:
      return EucJpDecoder{};
    case Encoding::Iso2022Jp:
      return Iso2022JpDecoder{};
    case Encoding::ShiftJis:
      return ShiftJisDecoder{};
    case Encoding::EucKr:
      return EucKrDecoder{};
    case Encoding::Replacement:
      return ReplacementDecoder{};
    case Encoding::Utf16Be:
      return Utf16Decoder(/*big_endian=*/true);
    case Encoding::Utf16Le:
      return Utf16Decoder(/*big_endian=*/false);
    case Encoding::XUserDefined:
      return SingleByteDecoder(x_user_defined_table());
    default:
      // UTF-8, and anything that is not an encoding value at all: UTF-8 is
      // what an unknown label means too.
      return Utf8Decoder{};
  }
}

void StreamDecoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) {
  std::visit([&](auto& decoder) { decoder.feed(bytes, out); }, decoder_);
}

std::size_t StreamDecoder::expected_size(std::span<const std::uint8_t> bytes) const {
  if (const auto* single_byte = std::get_if<SingleByteDecoder>(&decoder_)) return single_byte->room_needed(bytes);
  if (std::holds_alternative<ReplacementDecoder>(decoder_)) return 3;
  // Exact for valid UTF-8; mostly-ASCII text in the other encodings is close,
  // and the writer grows for the rest.
  return bytes.size();
}

void StreamDecoder::finish(Utf8Writer& out) {
  std::visit([&](auto& decoder) { decoder.finish(out); }, decoder_);
}

}  // namespace fw::encoding
