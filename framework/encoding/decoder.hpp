#pragma once

// Text decoding by the WHATWG Encoding Standard: its labels, its encodings
// and their decoders, with U+FFFD for malformed input. Output is UTF-8.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fw::encoding {

// One value per encoding of the standard, in the order of its table.
enum class Encoding : std::uint8_t {
  Utf8,
  Ibm866,
  Iso8859_2,
  Iso8859_3,
  Iso8859_4,
  Iso8859_5,
  Iso8859_6,
  Iso8859_7,
  Iso8859_8,
  Iso8859_8I,
  Iso8859_10,
  Iso8859_13,
  Iso8859_14,
  Iso8859_15,
  Iso8859_16,
  Koi8R,
  Koi8U,
  Macintosh,
  Windows874,
  Windows1250,
  Windows1251,
  Windows1252,
  Windows1253,
  Windows1254,
  Windows1255,
  Windows1256,
  Windows1257,
  Windows1258,
  XMacCyrillic,
  Gbk,
  Gb18030,
  Big5,
  EucJp,
  Iso2022Jp,
  ShiftJis,
  EucKr,
  Replacement,
  Utf16Be,
  Utf16Le,
  XUserDefined,
};

inline constexpr std::size_t kEncodingCount = static_cast<std::size_t>(Encoding::XUserDefined) + 1;

// "Get an encoding": leading and trailing ASCII whitespace removed, labels
// matched ASCII case-insensitively. Unknown labels give no encoding.
std::optional<Encoding> get_encoding(std::string_view label);

// The standard's name of the encoding, e.g. "windows-1252" or "Shift_JIS".
std::string_view encoding_name(Encoding encoding);

// "Decode": a byte order mark (EF BB BF, then FE FF or FF FE) selects UTF-8,
// UTF-16BE or UTF-16LE over `fallback` and is removed; the rest is decoded
// with malformed sequences replaced by U+FFFD.
std::string decode(std::span<const std::uint8_t> bytes, Encoding fallback);

// Decodes with `encoding` as it is, a byte order mark included.
std::string decode_without_bom(std::span<const std::uint8_t> bytes, Encoding encoding);

}  // namespace fw::encoding
