#include "proxy/body_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "encoding/decoder.hpp"
#include "test_data.hpp"

namespace kova_lib::proxy {
namespace {

TEST(CharsetLabel, FromAPrintableParsableContentTypeOnly) {
  const std::pair<std::optional<std::string_view>, const char*> cases[] = {
      {std::nullopt, "utf-8"},
      {"text/html", "utf-8"},
      {"text/html; charset=ISO-8859-1", "ISO-8859-1"},
      {"text/html;\tcharset=\"koi8-r\"", "koi8-r"},
      {"text/html; charset=latin1; charset=utf-16", "latin1"},
      {"text/html; charset=caf\xC3\xA9", "utf-8"},  // a non-ASCII byte anywhere: UTF-8
      {"text/html; x=\xE9; charset=latin1", "utf-8"},
      {"text/html\x01; charset=latin1", "utf-8"},
      {"charset=latin1", "utf-8"},  // not a media type
      {"text/html; charset=", "utf-8"},
  };
  for (const auto& [content_type, label] : cases) {
    EXPECT_EQ(charset_label(content_type), label) << (content_type ? *content_type : "(none)");
  }
}

// The web-platform-tests cases carry the encoding that the label names.
TEST(CharsetLabel, AgreesWithTheWebPlatformTestsEncodings) {
  for (const auto& c : testing::load_test_data("mime-types.json")) {
    if (!c.is_object() || !c.contains("encoding")) continue;
    const std::string input = c["input"].get<std::string>();
    const bool printable = std::all_of(input.begin(), input.end(), [](char ch) {
      return ch == '\t' || (ch >= 0x20 && ch <= 0x7E);
    });
    if (!printable) continue;
    const auto encoding = fw::encoding::get_encoding(charset_label(input));
    const std::string expected = c["encoding"].is_null() ? "UTF-8" : c["encoding"].get<std::string>();
    const std::string actual = encoding ? std::string(fw::encoding::encoding_name(*encoding)) : "UTF-8";
    EXPECT_EQ(actual, expected) << input;
  }
}

TEST(DecodeBody, LabelBomAndReplacement) {
  const struct {
    const char* name;
    std::optional<std::string_view> content_type;
    std::string raw;
    std::string text;
  } cases[] = {
      {"ISO-8859-1 is windows-1252", "text/plain; charset=ISO-8859-1", "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},
      {"FF FE wins over the label", "text/plain; charset=windows-1252", std::string("\xFF\xFE" "A\0\xB9\x20", 6), "A\xE2\x82\xB9"},
      {"FE FF", std::nullopt, std::string("\xFE\xFF\0A", 4), "A"},
      {"UTF-8 mark removed", "text/plain; charset=latin1", "\xEF\xBB\xBFok", "ok"},
      {"unknown label is UTF-8", "text/plain; charset=no-such-thing", "\xE2\x82\xB9", "\xE2\x82\xB9"},
      {"non-ASCII header is UTF-8", "text/plain; charset=latin1; q=\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
      {"malformed UTF-8", std::nullopt, "a\xFF" "b\xC3", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"empty", "text/plain", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_body(c.content_type, c.raw), c.text) << c.name;
  }
}

}  // namespace
}  // namespace kova_lib::proxy
