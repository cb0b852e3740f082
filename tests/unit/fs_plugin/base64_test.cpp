/*
 * Checks fw::decode_base64 on the standard alphabet: padded and unpadded input decode to the bytes
 * shown, and malformed length, stray or misplaced padding, whitespace, URL-safe characters and
 * non-zero leftover bits are each refused.
 */
#include "core/base64.hpp"

#include <gtest/gtest.h>

namespace {

std::string text(const fw::Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(Base64, DecodesStandardTextWithOrWithoutPadding) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},         {"QQ==", "A"},       {"QUI=", "AB"},   {"QUJD", "ABC"},
               {"QQ", "A"},      {"QUI", "AB"},       {"aGVsbG8gd29ybGQ=", "hello world"},
               {"+/8=", "\xfb\xff"}};
  for (const auto& c : cases) {
    auto b = fw::decode_base64(c.in);
    ASSERT_TRUE(b) << c.in;
    EXPECT_EQ(text(*b), c.out) << c.in;
  }
  // Checked outside the table because each expected text there is a C string, which would end at
  // the first zero byte.
  auto zeros = fw::decode_base64("AAA=");
  ASSERT_TRUE(zeros);
  EXPECT_EQ(*zeros, (fw::Bytes{0, 0}));
}

TEST(Base64, RefusesAnythingElse) {
  for (const char* in : {"Q", "QQ=", "Q===", "====", "QQ==QQ==", "QU I=", "QUI\n", "-_8=", "QR==", "QUJ=", "ab$d"})
    EXPECT_FALSE(fw::decode_base64(in)) << in;
}

}  // namespace
