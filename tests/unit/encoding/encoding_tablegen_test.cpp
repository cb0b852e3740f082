// The table generator: enumerator names, and data it must refuse rather than
// turn into wrong tables.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "table_source.hpp"
#include "table_writer.hpp"

namespace {

using kova_encoding_tablegen::enumerator_name;
using kova_encoding_tablegen::packed_utf8;
using kova_encoding_tablegen::read_table_source;
using kova_encoding_tablegen::write_tables;
using nlohmann::json;

TEST(EncodingTablegen, EnumeratorNamesFromStandardNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"UTF-8", "Utf8"},         {"IBM866", "Ibm866"},       {"ISO-8859-2", "Iso8859_2"},
      {"ISO-8859-8-I", "Iso8859_8I"}, {"KOI8-U", "Koi8U"},   {"windows-1252", "Windows1252"},
      {"x-mac-cyrillic", "XMacCyrillic"}, {"gb18030", "Gb18030"}, {"Big5", "Big5"},
      {"Shift_JIS", "ShiftJis"}, {"ISO-2022-JP", "Iso2022Jp"}, {"UTF-16BE", "Utf16Be"},
      {"x-user-defined", "XUserDefined"},
  };
  for (const auto& [name, enumerator] : cases) EXPECT_EQ(enumerator_name(name), enumerator) << name;
}

TEST(EncodingTablegen, PackedUtf8HoldsBytesAndCount) {
  EXPECT_EQ(packed_utf8(0x41), 0x01000041u);
  EXPECT_EQ(packed_utf8(0xE9), 0xA9C3u | (2u << 24));
  EXPECT_EQ(packed_utf8(0x20AC), 0xAC82E2u | (3u << 24));
  EXPECT_EQ(packed_utf8(0), 0x01000000u);
}

// The smallest data the generator takes: one single-byte encoding and the
// multi-byte indexes.
json minimal_encodings() {
  return json::parse(R"([
    {"heading": "The Encoding", "encodings": [{"name": "UTF-8", "labels": ["utf-8", "utf8"]}]},
    {"heading": "Legacy single-byte encodings", "encodings": [{"name": "IBM866", "labels": ["ibm866"]}]}
  ])");
}

json minimal_indexes() {
  json indexes = {{"big5", {nullptr, 0x20000}},  {"euc-kr", {0xAC02}}, {"gb18030", {0x4E02}},
                  {"jis0208", {0x3000, nullptr}}, {"jis0212", {nullptr}},
                  {"gb18030-ranges", {{0, 0x80}, {189000, 0x10000}}}};
  indexes["ibm866"] = json::array();
  for (int i = 0; i < 128; ++i) indexes["ibm866"].push_back(0x410 + i);
  indexes["ibm866"][1] = nullptr;
  return indexes;
}

TEST(EncodingTablegen, WritesSortedLabelsAndTables) {
  auto source = read_table_source(minimal_encodings(), minimal_indexes());
  ASSERT_TRUE(source.ok()) << source.error().message;
  const std::string text = write_tables(*source);
  EXPECT_NE(text.find("Do not edit"), std::string::npos);
  EXPECT_LT(text.find("{\"ibm866\", Encoding::Ibm866}"), text.find("{\"utf-8\", Encoding::Utf8}"));
  EXPECT_NE(text.find("static_assert(static_cast<std::size_t>(Encoding::Ibm866) == 1);"), std::string::npos);
  EXPECT_NE(text.find("kBig5Data[2] = {\n    0, 131072,"), std::string::npos);
  EXPECT_NE(text.find("&kSingleByteIbm866"), std::string::npos);
  // 0x00 to 0x7F stand for themselves, then the index: U+0410 is D0 90.
  EXPECT_NE(text.find("16777343,\n    33591504, 62767087,"), std::string::npos)
      << "0x7F, then U+0410 (D0 90), then U+FFFD for the unmapped 0x81";
}

TEST(EncodingTablegen, RefusesDataItCannotTableExactly) {
  struct Case {
    const char* what;
    json encodings;
    json indexes;
  };
  std::vector<Case> cases;
  {
    auto indexes = minimal_indexes();
    indexes.erase("ibm866");
    cases.push_back({"a single-byte encoding without its index", minimal_encodings(), indexes});
  }
  {
    auto indexes = minimal_indexes();
    indexes["ibm866"].erase(indexes["ibm866"].size() - 1);
    cases.push_back({"a single-byte index of 127 entries", minimal_encodings(), indexes});
  }
  {
    auto indexes = minimal_indexes();
    indexes["jis0208"][0] = 0xD800;
    cases.push_back({"a surrogate in an index", minimal_encodings(), indexes});
  }
  {
    auto indexes = minimal_indexes();
    indexes["euc-kr"][0] = 0x10000;
    cases.push_back({"a code point a 16-bit table cannot hold", minimal_encodings(), indexes});
  }
  {
    auto indexes = minimal_indexes();
    indexes["gb18030"][0] = 0;
    cases.push_back({"U+0000, which the tables use for none", minimal_encodings(), indexes});
  }
  {
    auto indexes = minimal_indexes();
    indexes["gb18030-ranges"] = {{189000, 0x10000}, {0, 0x80}};
    cases.push_back({"gb18030 ranges out of order", minimal_encodings(), indexes});
  }
  {
    auto encodings = minimal_encodings();
    encodings[0]["encodings"][0]["labels"].push_back("ibm866");
    cases.push_back({"a label of two encodings", encodings, minimal_indexes()});
  }
  {
    auto encodings = minimal_encodings();
    encodings[0]["encodings"][0]["labels"].push_back("UTF-8");
    cases.push_back({"an upper-case label", encodings, minimal_indexes()});
  }
  for (const auto& c : cases) {
    EXPECT_FALSE(read_table_source(c.encodings, c.indexes).ok()) << c.what;
  }
}

}  // namespace
