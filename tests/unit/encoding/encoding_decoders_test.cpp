// Each decoder's error paths: which bytes one U+FFFD takes, which bytes are
// read again after an error, and what the end of input does to an open
// sequence.
#include <string>

#include <gtest/gtest.h>

#include "encoding/decoder.hpp"
#include "standard_data.hpp"

namespace {

using fw::encoding::Encoding;
using kova_encoding_test::decode_hex;
using kova_encoding_test::to_hex;
using kova_encoding_test::utf8;

struct Case {
  Encoding encoding;
  const char* input;  // bytes in hex
  std::u32string_view expected;
};

void check(const Case& c) {
  EXPECT_EQ(to_hex(decode_hex(c.input, c.encoding)), to_hex(utf8(c.expected)))
      << fw::encoding::encoding_name(c.encoding) << ": " << c.input;
}

TEST(EncodingDecoders, Utf8ReplacesEachMaximalInvalidPart) {
  const Case cases[] = {
      {Encoding::Utf8, "", U""},
      {Encoding::Utf8, "41 C3 A9 E2 82 AC F0 9F 92 A9", U"A\u00E9\u20AC\U0001F4A9"},
      {Encoding::Utf8, "C0 AF", U"\uFFFD\uFFFD"},                    // overlong
      {Encoding::Utf8, "E0 80 AF", U"\uFFFD\uFFFD\uFFFD"},           // overlong
      {Encoding::Utf8, "ED A0 80", U"\uFFFD\uFFFD\uFFFD"},           // surrogate
      {Encoding::Utf8, "F4 90 80 80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {Encoding::Utf8, "F8 88 80 80 80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {Encoding::Utf8, "F0 9F 92 41", U"\uFFFDA"},
      {Encoding::Utf8, "F0 9F 92", U"\uFFFD"},
      {Encoding::Utf8, "E2 82", U"\uFFFD"},
      {Encoding::Utf8, "80 BF", U"\uFFFD\uFFFD"},
      // The Unicode Standard's own example of U+FFFD substitution.
      {Encoding::Utf8, "61 F1 80 80 E1 80 C2 62 80 63 80 BF 64",
       U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
      {Encoding::Utf8, "EF BB BF 41", U"\uFEFFA"},
      {Encoding::Utf8, "01 7F C2 80 DF BF E0 A0 80 ED 9F BF EE 80 80 F0 90 80 80 F4 8F BF BF",
       U"\u0001\u007F\u0080\u07FF\u0800\uD7FF\uE000\U00010000\U0010FFFF"},
  };
  for (const auto& c : cases) check(c);
}

TEST(EncodingDecoders, Utf16PairsSurrogatesAndReplacesTheRest) {
  const Case cases[] = {
      {Encoding::Utf16Le, "41 00 3D D8 A9 DC", U"A\U0001F4A9"},
      {Encoding::Utf16Be, "00 41 D8 3D DC A9", U"A\U0001F4A9"},
      {Encoding::Utf16Le, "3D D8 41 00", U"\uFFFDA"},               // unpaired leading surrogate
      {Encoding::Utf16Le, "3D D8 3D D8 A9 DC", U"\uFFFD\U0001F4A9"},  // the second one pairs
      {Encoding::Utf16Le, "A9 DC 41 00", U"\uFFFDA"},               // lone trailing surrogate
      {Encoding::Utf16Le, "41 00 42", U"A\uFFFD"},                  // odd byte at the end
      {Encoding::Utf16Le, "3D D8", U"\uFFFD"},
      {Encoding::Utf16Le, "3D D8 7F", U"\uFFFD"},                   // both at the end: one error
      {Encoding::Utf16Be, "FE FF 00 41", U"\uFEFFA"},
  };
  for (const auto& c : cases) check(c);
}

TEST(EncodingDecoders, Gb18030AndGbk) {
  const Case cases[] = {
      {Encoding::Gb18030, "80 81 40 A3 A0", U"\u20AC\u4E02\u3000"},
      {Encoding::Gb18030, "81 30 81 30", U"\u0080"},
      {Encoding::Gb18030, "81 35 F4 37", U"\uE7C7"},
      {Encoding::Gb18030, "84 31 A4 39", U"\uFFFF"},
      {Encoding::Gb18030, "84 31 A5 30", U"\uFFFD"},  // between the BMP and the supplementary planes
      {Encoding::Gb18030, "90 30 81 30 E3 32 9A 35", U"\U00010000\U0010FFFF"},
      {Encoding::Gb18030, "E3 32 9A 36", U"\uFFFD"},
      // A broken four-byte sequence gives back its second and third byte.
      {Encoding::Gb18030, "81 30 81 41", U"\uFFFD0\u4E04"},
      {Encoding::Gb18030, "81 30 41", U"\uFFFD0A"},
      {Encoding::Gb18030, "81 7F", U"\uFFFD\u007F"},
      {Encoding::Gb18030, "81 FF 41", U"\uFFFDA"},
      {Encoding::Gb18030, "FF", U"\uFFFD"},
      // At the end an open sequence is one error: the ASCII digit goes with it.
      {Encoding::Gb18030, "81 30", U"\uFFFD"},
      {Encoding::Gb18030, "81 30 81", U"\uFFFD"},
      {Encoding::Gb18030, "81", U"\uFFFD"},
      {Encoding::Gbk, "80 81 30 81 30", U"\u20AC\u0080"},  // GBK decodes as gb18030 does
  };
  for (const auto& c : cases) check(c);
}

TEST(EncodingDecoders, Big5) {
  const Case cases[] = {
      {Encoding::Big5, "A4 40 87 45", U"\u4E00\U00027267"},
      {Encoding::Big5, "88 62 88 64 88 A3 88 A5", U"\u00CA\u0304\u00CA\u030C\u00EA\u0304\u00EA\u030C"},
      {Encoding::Big5, "81 40", U"\uFFFD@"},  // no code point; the ASCII byte is kept
      {Encoding::Big5, "A1 7F", U"\uFFFD\u007F"},
      {Encoding::Big5, "A1 A0", U"\uFFFD"},
      {Encoding::Big5, "80 FF", U"\uFFFD\uFFFD"},
      {Encoding::Big5, "A4", U"\uFFFD"},
  };
  for (const auto& c : cases) check(c);
}

TEST(EncodingDecoders, EucJp) {
  const Case cases[] = {
      {Encoding::EucJp, "A4 A2 8E A1 8F A2 AF", U"\u3042\uFF61\u02D8"},
      {Encoding::EucJp, "8E E0", U"\uFFFD"},
      {Encoding::EucJp, "8E 41", U"\uFFFDA"},
      {Encoding::EucJp, "A4 41", U"\uFFFDA"},
      {Encoding::EucJp, "8F A2 41", U"\uFFFDA"},
      {Encoding::EucJp, "8F A2", U"\uFFFD"},
      {Encoding::EucJp, "A4", U"\uFFFD"},
      {Encoding::EucJp, "80 A0 FF", U"\uFFFD\uFFFD\uFFFD"},
      // After a JIS X 0212 character the next pair is JIS X 0208 again.
      {Encoding::EucJp, "8F A2 AF A4 A2", U"\u02D8\u3042"},
  };
  for (const auto& c : cases) check(c);
}

TEST(EncodingDecoders, Iso2022JpEscapesAndStates) {
  const Case cases[] = {
      {Encoding::Iso2022Jp, "41 1B 24 42 30 21 1B 28 42 41", U"A\u4E9CA"},
      {Encoding::Iso2022Jp, "1B 24 40 30 21", U"\u4E9C"},
      {Encoding::Iso2022Jp, "1B 28 4A 5C 7E 41", U"\u00A5\u203EA"},
      {Encoding::Iso2022Jp, "5C 7E", U"\\~"},
      {Encoding::Iso2022Jp, "1B 28 49 21 5F 60", U"\uFF61\uFF9F\uFFFD"},
      // Two escapes with nothing between them are an error.
      {Encoding::Iso2022Jp, "1B 28 42 1B 28 42 41", U"\uFFFDA"},
      {Encoding::Iso2022Jp, "1B 28 4A 41 1B 28 42 41", U"AA"},
      // An escape that goes nowhere gives its bytes back.
      {Encoding::Iso2022Jp, "1B 41", U"\uFFFDA"},
      {Encoding::Iso2022Jp, "1B 24 41", U"\uFFFD$A"},
      {Encoding::Iso2022Jp, "1B 28 43", U"\uFFFD(C"},
      // ... and they are read in the state before the escape, here as a pair.
      {Encoding::Iso2022Jp, "1B 24 42 1B 24 30", U"\uFFFD\u3050"},
      {Encoding::Iso2022Jp, "1B", U"\uFFFD"},
      {Encoding::Iso2022Jp, "1B 24", U"\uFFFD$"},
      {Encoding::Iso2022Jp, "1B 28", U"\uFFFD("},
      // Given back after an escape into JIS X 0208, "$" starts a pair.
      {Encoding::Iso2022Jp, "1B 24 42 1B 24", U"\uFFFD\uFFFD"},
      {Encoding::Iso2022Jp, "0E 0F 1B 28 4A 0E", U"\uFFFD\uFFFD\uFFFD"},
      {Encoding::Iso2022Jp, "1B 24 42 30", U"\uFFFD"},
      {Encoding::Iso2022Jp, "1B 24 42 0A", U"\uFFFD"},
      {Encoding::Iso2022Jp, "1B 24 42 30 0A 41", U"\uFFFD\uFFFD"},
      {Encoding::Iso2022Jp, "1B 24 42 30 1B 28 42 41", U"\uFFFDA"},
      {Encoding::Iso2022Jp, "80 FF", U"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) check(c);
}

TEST(EncodingDecoders, ShiftJis) {
  const Case cases[] = {
      {Encoding::ShiftJis, "82 A0 80 A1 DF 5C 7E", U"\u3042\u0080\uFF61\uFF9F\\~"},
      {Encoding::ShiftJis, "F0 40 F9 FC", U"\uE000\uE757"},  // user-defined area
      // The attack the standard names: a broken pair must not hide the quote.
      {Encoding::ShiftJis, "82 22", U"\uFFFD\""},
      {Encoding::ShiftJis, "81 7F", U"\uFFFD\u007F"},
      {Encoding::ShiftJis, "A0 FD FE FF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {Encoding::ShiftJis, "82", U"\uFFFD"},
  };
  for (const auto& c : cases) check(c);
}

TEST(EncodingDecoders, EucKr) {
  const Case cases[] = {
      {Encoding::EucKr, "B0 A1 81 41", U"\uAC00\uAC02"},
      {Encoding::EucKr, "B0 20", U"\uFFFD "},
      {Encoding::EucKr, "80 FF C9", U"\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) check(c);
}

TEST(EncodingDecoders, ReplacementAndXUserDefined) {
  const Case cases[] = {
      {Encoding::Replacement, "", U""},
      {Encoding::Replacement, "41 42 43", U"\uFFFD"},
      {Encoding::XUserDefined, "41 80 FF", U"A\uF780\uF7FF"},
      {Encoding::Windows1252, "80 81 9F", U"\u20AC\u0081\u0178"},
      {Encoding::Iso8859_6, "A1 C1", U"\uFFFD\u0621"},
  };
  for (const auto& c : cases) check(c);
}

}  // namespace
