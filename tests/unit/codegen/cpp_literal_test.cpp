// The string literals every generator writes: they must hold exactly the
// bytes they were made from.
#include "codegen/cpp_literal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using kova_codegen::bytes_of;
using kova_codegen::cpp_string_literal;
using kova_codegen::cpp_string_literal_lines;

TEST(StringLiteral, EscapesWhatCouldChangeTheBytes) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      // An octal escape takes at most three digits: a digit after it stays a digit.
      {std::string("\0" "1\xff" "7", 4), "\"\\0001\\3777\""},
      // A hex digit after an escape stays itself too.
      {"\x01" "ab", "\"\\001ab\""},
      {"\"\\?", "\"\\042\\134\\077\""},
      {"?\?=", "\"\\077\\077=\""},  // no trigraph
      {"\n\t\x7f\x80", "\"\\012\\011\\177\\200\""},
      {"KOVA \xE2\x80\x94 Corvane", "\"KOVA \\342\\200\\224 Corvane\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cpp_string_literal(c.input), c.expected) << c.input;
    EXPECT_EQ(cpp_string_literal_lines(bytes_of(c.input), ""), c.expected) << c.input;
  }
}

TEST(StringLiteral, LongInputSplitsIntoIndentedLines) {
  const std::string text = cpp_string_literal_lines(Bytes(300, 'a'), "  ");
  std::string joined;
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    ASSERT_GE(line.size(), 4u);
    EXPECT_EQ(line.substr(0, 3), "  \"");
    EXPECT_EQ(line.back(), '"');
    joined += line.substr(3, line.size() - 4);
    ++lines;
    start = end + 1;
  }
  EXPECT_GT(lines, 1u);
  EXPECT_EQ(joined, std::string(300, 'a'));
}

}  // namespace
