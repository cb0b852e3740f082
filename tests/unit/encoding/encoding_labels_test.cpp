// Label lookup and names against the standard's encodings.json.
#include <string>

#include <gtest/gtest.h>

#include "encoding/ascii.hpp"
#include "encoding/decoder.hpp"
#include "standard_data.hpp"

namespace {

using fw::encoding::Encoding;
using fw::encoding::encoding_name;
using fw::encoding::get_encoding;
using kova_encoding_test::standard_encodings;

// Every other letter upper-cased, so that neither form alone passes.
std::string mixed(std::string text) {
  // Upper-cases the even positions, so "utf-8" becomes "UtF-8".
  for (std::size_t i = 0; i < text.size(); i += 2) {
    text[i] = fw::ascii::upper(text[i]);
  }
  return text;
}

TEST(EncodingLabels, EnumFollowsTheStandardsTableAndNames) {
  const auto& encodings = standard_encodings();
  // The enum must list the encodings in the data file's order. Value i is named like the i-th
  // entry.
  ASSERT_EQ(encodings.size(), fw::encoding::kEncodingCount);
  for (std::size_t i = 0; i < encodings.size(); ++i) {
    EXPECT_EQ(encoding_name(static_cast<Encoding>(i)), encodings[i].name);
  }
}

TEST(EncodingLabels, EveryLabelInAnyCaseAndPaddingFindsItsEncoding) {
  // Space, tab, LF, FF and CR are trimmed. Vertical tab is not, as a test below shows.
  const std::string padding[] = {"", " ", "\t", "\n", "\f", "\r", " \t\n\f\r"};
  std::size_t labels = 0;
  for (const auto& encoding : standard_encodings()) {
    for (const auto& label : encoding.labels) {
      ++labels;
      for (const std::string& form : {label, fw::ascii::uppered(label), mixed(label)}) {
        for (const auto& pad : padding) {
          const auto found = get_encoding(pad + form + pad);
          ASSERT_TRUE(found.has_value()) << '"' << pad + form + pad << '"';
          EXPECT_EQ(encoding_name(*found), encoding.name) << form;
        }
        // Trailing spaces give the same result as the bare label.
        EXPECT_EQ(get_encoding(form + "  "), get_encoding(label));
      }
    }
  }
  // The total count catches a label added to or dropped from the data.
  EXPECT_EQ(labels, 228u);
}

TEST(EncodingLabels, TextsThatAreNotLabelsFindNothing) {
  const std::string not_labels[] = {
      "",
      "   ",
      "utf-8x",
      "utf 8",
      "\vutf-8",          // vertical tab is not ASCII whitespace
      "utf-8\v",
      "\xC2\xA0utf-8",    // no-break space neither
      "\xE2\x84\xAAoi8-r",  // KELVIN SIGN folds to k only outside ASCII
      "iso-8859-11x",
      "latin-1",
      "utf-32",
      "x-user-defined-2",
      "cseucpkdfmtjapanese-and-much-more-text",
  };
  for (const auto& text : not_labels) {
    EXPECT_FALSE(get_encoding(text).has_value()) << '"' << text << '"';
  }
  // The explicit length of 6 keeps the trailing NUL in the string, so it does not end the label
  // early.
  EXPECT_FALSE(get_encoding(std::string("utf-8\0", 6)).has_value()) << "a NUL is part of the label";
}

TEST(EncodingLabels, LegacyLatinAndAsciiLabelsMeanWindows1252) {
  // These Latin-1 and ASCII labels all resolve to windows-1252.
  for (const char* label : {"iso-8859-1", "ISO-8859-1", "latin1", "ascii", "us-ascii", "l1"}) {
    EXPECT_EQ(get_encoding(label), Encoding::Windows1252) << label;
  }
  EXPECT_EQ(get_encoding("utf-16"), Encoding::Utf16Le);
  // iso-2022-kr resolves to the replacement encoding, which decodes any non-empty input to a
  // single U+FFFD.
  EXPECT_EQ(get_encoding("iso-2022-kr"), Encoding::Replacement);
  EXPECT_EQ(get_encoding("x-user-defined"), Encoding::XUserDefined);
}

}  // namespace
