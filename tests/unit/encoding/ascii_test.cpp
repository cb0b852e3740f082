// The ASCII helpers that the core, the forwarder, the backend and the build
// tools share: only A-Z and a-z have a case, and no other byte changes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "encoding/ascii.hpp"

namespace {

namespace ascii = fw::ascii;

TEST(Ascii, CaseChangesOnlyTheTwentySixLetters) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool upper = byte >= 'A' && byte <= 'Z';
    const bool lower = byte >= 'a' && byte <= 'z';
    EXPECT_EQ(ascii::lower(c), upper ? static_cast<char>(byte + 32) : c) << byte;
    EXPECT_EQ(ascii::upper(c), lower ? static_cast<char>(byte - 32) : c) << byte;
    EXPECT_EQ(ascii::is_alpha(c), upper || lower) << byte;
  }
  // The Kelvin sign and a dotted capital I are not letters here.
  EXPECT_EQ(ascii::lowered("K\xE2\x84\xAA \xC4\xB0 MiXeD"), "k\xE2\x84\xAA \xC4\xB0 mixed");
  EXPECT_EQ(ascii::uppered("gst-\xC3\xA9"), "GST-\xC3\xA9");
}

TEST(Ascii, ComparesWithoutRegardToCase) {
  EXPECT_TRUE(ascii::equals_ignoring_case("Content-Type", "content-type"));
  EXPECT_TRUE(ascii::equals_ignoring_case("", ""));
  EXPECT_FALSE(ascii::equals_ignoring_case("content-type", "content-typ"));
  // '@' and '`' sit beside the letters; only a letter folds onto a letter.
  EXPECT_FALSE(ascii::equals_ignoring_case("@", "`"));
  EXPECT_FALSE(ascii::equals_ignoring_case("[", "{"));
  EXPECT_TRUE(ascii::starts_with_ignoring_case("LOCATION: /x", "location"));
  EXPECT_FALSE(ascii::starts_with_ignoring_case("loc", "location"));
}

TEST(Ascii, HexDigitsOfEitherCase) {
  const std::string digits = "0123456789abcdefABCDEF";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const auto at = digits.find(c);
    const int expected = at == std::string::npos ? -1 : at < 16 ? static_cast<int>(at) : static_cast<int>(at) - 6;
    EXPECT_EQ(ascii::hex_value(c), expected) << byte;
  }
}

TEST(Ascii, TrimsTheChosenWhitespace) {
  EXPECT_EQ(ascii::trim(" \t\f\r\n a b \n"), "a b");
  EXPECT_EQ(ascii::trim(" \v a"), "\v a");  // VT is not whitespace
  EXPECT_EQ(ascii::trim("\fa\f", ascii::is_http_whitespace), "\fa\f");
  EXPECT_EQ(ascii::trim(" \r\n", ascii::is_http_whitespace), "");
  EXPECT_EQ(ascii::trim("\xC2\xA0" "a"), "\xC2\xA0" "a");
}

TEST(Ascii, PercentDecoding) {
  struct Case {
    const char* text;
    std::string lenient;
    std::optional<std::string> strict;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"a%20b%2Fc%2f", "a b/c/", "a b/c/"},
      {"%E2%82%b9", "\xE2\x82\xB9", "\xE2\x82\xB9"},
      {"%00", std::string(1, '\0'), std::string(1, '\0')},
      {"%zz", "%zz", std::nullopt},
      {"%4", "%4", std::nullopt},
      {"100%", "100%", std::nullopt},
      {"%%41", "%A", std::nullopt},
      {"%2541", "%41", "%41"},  // decoded once only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ascii::percent_decode(c.text), c.lenient) << c.text;
    EXPECT_EQ(ascii::percent_decode_strict(c.text), c.strict) << c.text;
  }
}

}  // namespace
