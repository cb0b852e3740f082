// Every table of the standard, byte for byte: each pointer of each index is
// turned into its byte sequence the way the standard's encoders lay them out,
// and the decoders must give the index's code point (or U+FFFD) for it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encoding/ascii.hpp"
#include "encoding/decoder.hpp"
#include "standard_data.hpp"

namespace {

using fw::encoding::decode_without_bom;
using fw::encoding::Encoding;
using kova_encoding_test::encoding_named;
using kova_encoding_test::first_difference;
using kova_encoding_test::indexes_json;
using kova_encoding_test::standard_encodings;
using kova_encoding_test::utf8;

// Expected in place of each pointer that has no code point.
constexpr char32_t kReplacement = 0xFFFD;

using Bytes = std::vector<std::uint8_t>;

// Decodes every pointer's bytes in one buffer; each sequence is complete, so
// none runs into the next.
struct IndexCheck {
  // Encoding the whole buffer is decoded with.
  Encoding encoding;
  // Byte sequences of all checked pointers, concatenated in the order they were added.
  std::vector<std::uint8_t> input;
  // Expected code points, appended in step with input so both stay aligned.
  std::u32string expected;

  void add(const Bytes& bytes, std::u32string_view code_points) {
    input.insert(input.end(), bytes.begin(), bytes.end());
    expected += code_points;
  }
  // A pointer without a code point: U+FFFD, and an ASCII last byte is
  // decoded on its own.
  void add_unmapped(const Bytes& bytes) {
    input.insert(input.end(), bytes.begin(), bytes.end());
    expected += kReplacement;
    // For example, bytes {0x81, 0x41} expect U+FFFD then U+0041, because the ASCII trailing byte
    // is read again. Bytes {0xA1, 0xA1} expect U+FFFD only.
    const std::uint8_t last = bytes.back();
    if (last < 0x80) expected += static_cast<char32_t>(last);
  }
  void run() const {
    // The buffer is decoded with the given encoding alone, with no byte order mark lookup that
    // could switch the encoding.
    const std::string actual = decode_without_bom(input, encoding);
    // Passes only when first_difference reports an empty string. A failure shows that report and
    // the encoding name, not both full outputs.
    EXPECT_EQ(first_difference(utf8(expected), actual), "") << fw::encoding::encoding_name(encoding);
  }
};

// Index entries as code points, 0 for null.
std::vector<char32_t> index(const char* name) {
  std::vector<char32_t> out;
  // A null entry becomes 0, which add_pointer and the single-byte test read as "no code point".
  for (const auto& entry : indexes_json().at(name)) out.push_back(entry.is_null() ? 0 : entry.get<char32_t>());
  return out;
}

void add_pointer(IndexCheck& check, const Bytes& bytes, char32_t code_point) {
  // 0 means a null index entry, so the unmapped rules apply.
  if (code_point == 0) {
    check.add_unmapped(bytes);
  } else {
    check.add(bytes, std::u32string(1, code_point));
  }
}

TEST(EncodingIndexes, SingleByteEncodingsFollowTheirIndex) {
  std::size_t checked = 0;
  for (const auto& encoding : standard_encodings()) {
    // Only encodings listed under this heading in the standard's data are checked here.
    if (encoding.heading != "Legacy single-byte encodings") continue;
    // ISO-8859-8-I differs from ISO-8859-8 in layout direction only.
    const std::string index_name =
        encoding.name == "ISO-8859-8-I" ? "iso-8859-8" : fw::ascii::lowered(encoding.name);
    const auto table = index(index_name.c_str());
    // A single-byte index covers only bytes 0x80 to 0xFF, one entry each.
    ASSERT_EQ(table.size(), 128u) << index_name;
    IndexCheck check{encoding_named(encoding.name), {}, {}};
    // Every byte below 0x80 decodes to itself.
    for (unsigned byte = 0; byte < 0x80; ++byte) {
      check.add({static_cast<std::uint8_t>(byte)}, std::u32string(1, static_cast<char32_t>(byte)));
    }
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
      const char32_t code_point = table[byte - 0x80];
      // An unmapped high byte gives U+FFFD alone. It is not ASCII, so nothing is read again.
      check.add({static_cast<std::uint8_t>(byte)}, std::u32string(1, code_point == 0 ? kReplacement : code_point));
    }
    check.run();
    ++checked;
  }
  // A change in the data that drops or adds an encoding under the heading fails here instead of
  // passing silently.
  EXPECT_EQ(checked, 28u);
}

TEST(EncodingIndexes, XUserDefinedMapsHighBytesToPrivateUse) {
  IndexCheck check{Encoding::XUserDefined, {}, {}};
  for (unsigned byte = 0; byte <= 0xFF; ++byte) {
    // For example, 0x80 expects U+F780 and 0xFF expects U+F7FF.
    const char32_t code_point = byte < 0x80 ? byte : 0xF780 + byte - 0x80;
    check.add({static_cast<std::uint8_t>(byte)}, std::u32string(1, code_point));
  }
  check.run();
}

TEST(EncodingIndexes, Gb18030AndGbkTwoByteSequencesFollowIndexGb18030) {
  const auto table = index("gb18030");
  // GBK decodes the same way gb18030 does, so the same table is checked for both.
  for (const Encoding encoding : {Encoding::Gb18030, Encoding::Gbk}) {
    IndexCheck check{encoding, {}, {}};
    for (std::uint32_t pointer = 0; pointer < table.size(); ++pointer) {
      // Each leading byte, from 0x81, holds 190 pointers. The trailing offset skips 0x7F: pointer
      // 62 gives 0x81 0x7E and pointer 63 gives 0x81 0x80.
      const std::uint32_t trailing = pointer % 190;
      add_pointer(check,
                  {static_cast<std::uint8_t>(pointer / 190 + 0x81),
                   static_cast<std::uint8_t>(trailing + (trailing < 0x3F ? 0x40 : 0x41))},
                  table[pointer]);
    }
    check.run();
  }
}

Bytes four_bytes(std::uint32_t pointer) {
  Bytes bytes(4);
  // Mixed radix with digits of 10, 126 and 10. Pointer 7457 gives 0x81, then 7457 / 1260 = 5 gives
  // 0x35, then 1157 / 10 = 115 gives 0xF4, then 7 gives 0x37. That is 81 35 F4 37.
  bytes[0] = static_cast<std::uint8_t>(pointer / (10 * 126 * 10) + 0x81);
  pointer %= 10 * 126 * 10;
  bytes[1] = static_cast<std::uint8_t>(pointer / (10 * 126) + 0x30);
  pointer %= 10 * 126;
  bytes[2] = static_cast<std::uint8_t>(pointer / 10 + 0x81);
  bytes[3] = static_cast<std::uint8_t>(pointer % 10 + 0x30);
  return bytes;
}

TEST(EncodingIndexes, Gb18030FourByteSequencesFollowTheRanges) {
  // Each entry is a [pointer, code point] pair. Entries are read in order, and each range runs up
  // to the pointer before the next entry.
  const auto& ranges = indexes_json().at("gb18030-ranges");
  ASSERT_FALSE(ranges.empty());
  IndexCheck check{Encoding::Gb18030, {}, {}};
  auto expect_pointer = [&](std::uint32_t pointer, char32_t code_point) {
    check.add(four_bytes(pointer), std::u32string(1, code_point));
  };
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const auto pointer = ranges[i][0].get<std::uint32_t>();
    const auto code_point = ranges[i][1].get<char32_t>();
    // Pointer 7457 is left out of the range walk and checked on its own below.
    if (pointer != 7457) expect_pointer(pointer, code_point);
    // The last pointer of each range continues that range's code points.
    if (i + 1 < ranges.size()) {
      const auto next = ranges[i + 1][0].get<std::uint32_t>();
      // The cap stops the last range walked at 39419, whose own value is checked below.
      const std::uint32_t last = std::min<std::uint32_t>(next - 1, 39419);
      // Within a range the code point grows with the pointer. A range starting at pointer p with
      // code point c ends with c + (last - p).
      if (last >= pointer && last != 7457) expect_pointer(last, code_point + (last - pointer));
    }
  }
  // These are checked with explicit code points rather than through the ranges.
  expect_pointer(7457, 0xE7C7);
  expect_pointer(39419, 0xFFFF);
  expect_pointer(189000, 0x10000);
  expect_pointer(1237575, 0x10FFFF);
  // These pointers have no code point. All four bytes are taken by one U+FFFD, so add is used here
  // rather than add_unmapped, even though the last byte is an ASCII digit.
  for (const std::uint32_t pointer : {39420u, 100000u, 188999u, 1237576u, 1587599u}) {
    check.add(four_bytes(pointer), std::u32string(1, kReplacement));
  }
  check.run();
}

TEST(EncodingIndexes, Big5FollowsIndexBig5) {
  const auto table = index("big5");
  IndexCheck check{Encoding::Big5, {}, {}};
  for (std::uint32_t pointer = 0; pointer < table.size(); ++pointer) {
    // Each leading byte holds 157 pointers, with trailing bytes 0x40 to 0x7E and then 0xA1 to 0xFE
    // (0x3F + 0x62 = 0xA1).
    const std::uint32_t trailing = pointer % 157;
    const Bytes bytes = {static_cast<std::uint8_t>(pointer / 157 + 0x81),
                                                       static_cast<std::uint8_t>(trailing + (trailing < 0x3F ? 0x40 : 0x62))};
    // These four pointers decode to a base letter plus a combining mark. Pointer 1133 is 7 * 157 +
    // 34, which gives the bytes 88 62.
    switch (pointer) {
      case 1133: check.add(bytes, U"\u00CA\u0304"); break;
      case 1135: check.add(bytes, U"\u00CA\u030C"); break;
      case 1164: check.add(bytes, U"\u00EA\u0304"); break;
      case 1166: check.add(bytes, U"\u00EA\u030C"); break;
      default: add_pointer(check, bytes, table[pointer]);
    }
  }
  check.run();
}

TEST(EncodingIndexes, EucJpFollowsJis0208AndJis0212AndKatakana) {
  const auto jis0208 = index("jis0208");
  const auto jis0212 = index("jis0212");
  IndexCheck check{Encoding::EucJp, {}, {}};
  // A 94 by 94 grid with both bytes from 0xA1. Each pointer is checked once as a JIS X 0208 pair
  // and once as a JIS X 0212 triple behind 0x8F.
  for (std::uint32_t pointer = 0; pointer < 94 * 94; ++pointer) {
    const auto leading = static_cast<std::uint8_t>(pointer / 94 + 0xA1);
    const auto trailing = static_cast<std::uint8_t>(pointer % 94 + 0xA1);
    add_pointer(check, {leading, trailing}, jis0208[pointer]);
    // Pointers beyond the jis0212 table count as unmapped. The trailing byte is at least 0xA1, so
    // no ASCII byte is read again.
    add_pointer(check, {0x8F, leading, trailing}, pointer < jis0212.size() ? jis0212[pointer] : 0);
  }
  for (unsigned byte = 0xA1; byte <= 0xDF; ++byte) {
    // 0x8E followed by 0xA1 to 0xDF gives U+FF61 to U+FF9F.
    check.add({0x8E, static_cast<std::uint8_t>(byte)}, std::u32string(1, 0xFF61 - 0xA1 + byte));
  }
  check.run();
}

TEST(EncodingIndexes, ShiftJisFollowsJis0208WithItsUserDefinedArea) {
  const auto jis0208 = index("jis0208");
  IndexCheck check{Encoding::ShiftJis, {}, {}};
  for (std::uint32_t pointer = 0; pointer < jis0208.size(); ++pointer) {
    const std::uint32_t leading = pointer / 188;
    const std::uint32_t trailing = pointer % 188;
    const Bytes bytes = {
        static_cast<std::uint8_t>(leading + (leading < 0x1F ? 0x81 : 0xC1)),
        static_cast<std::uint8_t>(trailing + (trailing < 0x3F ? 0x40 : 0x41))};
    // Pointers 8836 to 10715 ignore jis0208 and map to private use from U+E000. Pointer 8836 is 47
    // * 188, which gives the bytes F0 40 and U+E000.
    add_pointer(check, bytes, pointer >= 8836 && pointer <= 10715 ? 0xE000 - 8836 + pointer : jis0208[pointer]);
  }
  for (unsigned byte = 0xA1; byte <= 0xDF; ++byte) {
    check.add({static_cast<std::uint8_t>(byte)}, std::u32string(1, 0xFF61 - 0xA1 + byte));
  }
  // The lone byte 0x80 decodes to U+0080.
  check.add({0x80}, U"\u0080");
  check.run();
}

TEST(EncodingIndexes, Iso2022JpFollowsJis0208) {
  const auto jis0208 = index("jis0208");
  IndexCheck check{Encoding::Iso2022Jp, {}, {}};
  // The escape into JIS X 0208 produces no output, and that state holds for every pair that
  // follows.
  check.add({0x1B, 0x24, 0x42}, U"");
  for (std::uint32_t pointer = 0; pointer < 94 * 94; ++pointer) {
    const Bytes bytes = {static_cast<std::uint8_t>(pointer / 94 + 0x21),
                                                       static_cast<std::uint8_t>(pointer % 94 + 0x21)};
    if (jis0208[pointer] == 0) {
      // Both bytes lie in 0x21 to 0x7E, yet an unmapped pair takes them together, so
      // add_unmapped's rule does not apply.
      check.add(bytes, U"\uFFFD");  // both bytes are taken, ASCII or not
    } else {
      check.add(bytes, std::u32string(1, jis0208[pointer]));
    }
  }
  // The escape into katakana maps each of the bytes 0x21 to 0x5F to U+FF61 to U+FF9F.
  check.add({0x1B, 0x28, 0x49}, U"");
  for (unsigned byte = 0x21; byte <= 0x5F; ++byte) {
    check.add({static_cast<std::uint8_t>(byte)}, std::u32string(1, 0xFF61 - 0x21 + byte));
  }
  check.run();
}

TEST(EncodingIndexes, EucKrFollowsIndexEucKr) {
  const auto table = index("euc-kr");
  IndexCheck check{Encoding::EucKr, {}, {}};
  for (std::uint32_t pointer = 0; pointer < table.size(); ++pointer) {
    // Each leading byte, from 0x81, holds 190 pointers, with trailing bytes from 0x41 and no gap.
    // Pointer 2 gives 81 43.
    add_pointer(check,
                {static_cast<std::uint8_t>(pointer / 190 + 0x81), static_cast<std::uint8_t>(pointer % 190 + 0x41)},
                table[pointer]);
  }
  check.run();
}

}  // namespace
