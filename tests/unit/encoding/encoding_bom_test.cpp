// decode(): a byte order mark overrides the fallback encoding and is removed.
#include <string>

#include <gtest/gtest.h>

#include "encoding/decoder.hpp"
#include "standard_data.hpp"

namespace {

using fw::encoding::Encoding;
using kova_encoding_test::from_hex;
using kova_encoding_test::to_hex;
using kova_encoding_test::utf8;

struct Case {
  const char* input;
  Encoding fallback;
  std::u32string_view expected;
};

void check(const Case& c) {
  EXPECT_EQ(to_hex(fw::encoding::decode(from_hex(c.input), c.fallback)), to_hex(utf8(c.expected)))
      << c.input << " with fallback " << fw::encoding::encoding_name(c.fallback);
}

TEST(EncodingBom, MarkWinsOverFallbackAndIsRemoved) {
  const Case cases[] = {
      {"EF BB BF 41 C3 A9", Encoding::Windows1252, U"A\u00E9"},
      {"FF FE 41 00", Encoding::Utf8, U"A"},
      {"FF FE 41 00", Encoding::Utf16Be, U"A"},
      {"FE FF 00 41", Encoding::ShiftJis, U"A"},
      {"FE FF 00 41", Encoding::Utf16Le, U"A"},
      {"EF BB BF 41", Encoding::Replacement, U"A"},
      {"EF BB BF", Encoding::Utf16Le, U""},
      {"FF FE", Encoding::Windows1252, U""},
      // Only one mark is removed; a second one is text.
      {"EF BB BF EF BB BF", Encoding::Utf8, U"\uFEFF"},
      {"FE FF FE FF", Encoding::Utf8, U"\uFEFF"},
      // After FE FF the rest is UTF-16BE, even when it looks like UTF-8's mark.
      {"FE FF EF BB BF", Encoding::Utf8, U"\uEFBB\uFFFD"},
  };
  for (const auto& c : cases) check(c);
}

TEST(EncodingBom, WithoutAWholeMarkTheFallbackDecodes) {
  const Case cases[] = {
      {"", Encoding::Utf8, U""},
      {"41", Encoding::Replacement, U"\uFFFD"},
      {"EF BB 41", Encoding::Utf8, U"\uFFFDA"},
      {"EF BB", Encoding::Windows1252, U"\u00EF\u00BB"},
      {"FF", Encoding::Utf16Le, U"\uFFFD"},
      {"FE 41", Encoding::Windows1252, U"\u00FEA"},
      {"41 EF BB BF", Encoding::Utf8, U"A\uFEFF"},  // only at the start
      {"80", Encoding::Windows1252, U"\u20AC"},
  };
  for (const auto& c : cases) check(c);
}

TEST(EncodingBom, DecodeWithoutBomKeepsTheMark) {
  EXPECT_EQ(fw::encoding::decode_without_bom(from_hex("EF BB BF 41"), Encoding::Utf8), "\xEF\xBB\xBF" "A");
  EXPECT_EQ(to_hex(fw::encoding::decode_without_bom(from_hex("FF FE 41 00"), Encoding::Windows1252)),
            to_hex(utf8(U"\u00FF\u00FEA")) + " 00");
}

}  // namespace
