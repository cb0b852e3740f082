// Whole-buffer decoding, with and without byte order mark sniffing.
#include <algorithm>
#include <initializer_list>

#include "encoding/decoder.hpp"
#include "encoding/stream_decoder.hpp"
#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

std::string decode(std::span<const std::uint8_t> bytes, Encoding fallback) {
  // The mark is more reliable than any label in deployed content.
  if (starts_with(bytes, {0xEF, 0xBB, 0xBF})) return decode_without_bom(bytes.subspan(3), Encoding::Utf8);
  if (starts_with(bytes, {0xFE, 0xFF})) return decode_without_bom(bytes.subspan(2), Encoding::Utf16Be);
  if (starts_with(bytes, {0xFF, 0xFE})) return decode_without_bom(bytes.subspan(2), Encoding::Utf16Le);
  return decode_without_bom(bytes, fallback);
}

std::string decode_without_bom(std::span<const std::uint8_t> bytes, Encoding encoding) {
  std::string text;
  {
    StreamDecoder decoder(encoding);
    Utf8Writer out(text, decoder.expected_size(bytes));
    decoder.feed(bytes, out);
    decoder.finish(out);
  }
  return text;
}

}  // namespace fw::encoding
