// UTF-8 from outside as the UTF-8 decoder reads it: the server log's lines,
// paths from the environment, media types.
#include <gtest/gtest.h>

#include <string>

#include "encoding/utf8.hpp"

namespace {

using fw::encoding::append_utf8_lossy;
using fw::encoding::is_valid_utf8;
using fw::encoding::utf8_code_points;
using fw::encoding::utf8_from_code_points;

// U+FFFD as UTF-8.
const std::string R = "\xEF\xBF\xBD";

// bytes is the input, text is the expected lossy output, and code_points is what utf8_code_points
// should give.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string text;
  std::u32string code_points;
};

class Utf8LossyTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8LossyTest, ReplacesEachMaximalInvalidPart) {
  const DecodeCase& c = GetParam();
  std::string out = ">";
  // The ">" prefix checks that the function appends and does not overwrite.
  append_utf8_lossy(out, c.bytes);
  EXPECT_EQ(out, ">" + c.text);
  // Input counts as valid exactly when nothing in it was replaced.
  EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text);
  EXPECT_EQ(utf8_code_points(c.bytes), c.code_points);
  // Re-encoding the decoded code points must give the lossy text, so each U+FFFD comes back as R.
  EXPECT_EQ(utf8_from_code_points(c.code_points), c.text);
}

// Each case's name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8LossyTest,
    ::testing::Values(
        DecodeCase{"Ascii", "plain text", "plain text", U"plain text"},
        DecodeCase{"ValidMultiByte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                   U"\u00E9\u20AC\U0001F600"},
        DecodeCase{"NulPasses", std::string("a\0b", 3), std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        DecodeCase{"LoneFF", "\xFF", R, U"\uFFFD"},
        DecodeCase{"LoneContinuation", "\x80" "a", R + "a", U"\uFFFDa"},
        DecodeCase{"TruncatedSequenceIsOne", "\xE2\x82", R, U"\uFFFD"},
        DecodeCase{"TruncatedBeforeAscii", "\xE2\x82" "A", R + "A", U"\uFFFDA"},
        DecodeCase{"TruncatedFourByteIsOne", "\xF0\x9F\x98", R, U"\uFFFD"},
        DecodeCase{"OverlongIsOnePerByte", "\xC0\x80", R + R, U"\uFFFD\uFFFD"},
        DecodeCase{"OverlongThreeByte", "\xE0\x80\x80", R + R + R, U"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"Surrogate", "\xED\xA0\x80", R + R + R, U"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"AboveMaximum", "\xF4\x90\x80\x80", R + R + R + R, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"HighestScalarValue", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        // The Unicode Standard's own example of maximal subparts.
        DecodeCase{"StandardExample", "a\xF1\x80\x80\xE1\x80\xC2" "b", "a" + R + R + R + "b",
                   U"a\uFFFD\uFFFD\uFFFDb"}),
    [](const auto& info) { return std::string(info.param.name); });

// A flaw after a long valid stretch, and valid text after it, are both found:
// the scan copies valid stretches in blocks.
TEST(Utf8Lossy, FlawsBetweenLongValidStretches) {
  // 100 valid bytes on each side of each flaw.
  const std::string valid(100, 'x');
  const std::string text = valid + "\xC3\xA9" + valid;
  EXPECT_TRUE(is_valid_utf8(text));
  // A lead byte cut off at the end, and one at the start, both make the text invalid.
  EXPECT_FALSE(is_valid_utf8(text + "\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xC3" + text));
  std::string out;
  // A cut three-byte sequence and a lone 0xF0 each give one U+FFFD.
  append_utf8_lossy(out, valid + "\xE2\x82" + valid + "\xF0");
  EXPECT_EQ(out, valid + R + valid + R);
}

}  // namespace
