/*
 * Tests LineCutter, which splits the reads of a pipe into lines and keeps each line's ending. push
 * hands every finished line to a callback; finish returns whatever is left once the input ends.
 * Within a read, line feeds end lines, and after the last line feed, lone carriage returns end
 * them. Unfinished text carries over to the next push. Bytes such as NUL and 0xFF pass through
 * unchanged.
 */
#include "plugins/shell/line_cutter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw::shell {
namespace {

struct CutCase {
  const char* name;
  std::vector<std::string> reads;  // what each read of the pipe gave
  std::vector<std::string> lines;  // every line, the last one from the end of the pipe
};

// Feeds the reads in order, then appends finish()'s rest if it returns one, just as a reader does
// when the pipe ends.
std::vector<std::string> cut(const std::vector<std::string>& reads) {
  LineCutter cutter;
  std::vector<std::string> lines;
  for (const auto& chunk : reads) cutter.push(chunk, [&](std::string line) { lines.push_back(std::move(line)); });
  if (auto last = cutter.finish()) lines.push_back(*last);
  return lines;
}

class LineCutterTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(LineCutterTest, CutsReadsIntoLines) { EXPECT_EQ(cut(GetParam().reads), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Table, LineCutterTest,
    ::testing::Values(
        CutCase{"LineFeedsEndLines", {"one\ntwo\n"}, {"one\n", "two\n"}},
        CutCase{"CrLfStaysInTheLine", {"abc\r\n"}, {"abc\r\n"}},
        CutCase{"EmptyLines", {"\n\n"}, {"\n", "\n"}},
        // A line feed anywhere in the read wins over an earlier carriage return.
        CutCase{"CarriageReturnInsideALineFedLine", {"a\rb\n"}, {"a\rb\n"}},
        CutCase{"LoneCarriageReturnsEndLinesWhenNoLineFeed", {"a\rb\rc"}, {"a\r", "b\r", "c"}},
        CutCase{"CarriageReturnAfterTheLastLineFeed", {"x\ny\rz"}, {"x\n", "y\r", "z"}},
        CutCase{"CarriageReturnEndingOneReadThenLineFeed", {"abc\r", "\ndef\n"}, {"abc\r", "\n", "def\n"}},
        CutCase{"LineGoesOnAcrossReads", {"ab", "cd", "e\nf"}, {"abcde\n", "f"}},
        CutCase{"EndWithNothingGatheredGivesNothing", {"a\n"}, {"a\n"}},
        CutCase{"NothingAtAll", {}, {}},
        CutCase{"BytesPassUntouched", {std::string("\xFF\0z\n", 4)}, {std::string("\xFF\0z\n", 4)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineCutter, LongLineOverManyFullReadsComesOutWhole) {
  // Forty full reads with no line ending are followed by "y\n", so the single line must be 40 ×
  // kReadSize + 2 bytes long.
  std::vector<std::string> reads(40, std::string(LineCutter::kReadSize, 'x'));
  reads.push_back("y\n");
  auto lines = cut(reads);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 40 * LineCutter::kReadSize + 2);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 2), "y\n");
}

}  // namespace
}  // namespace fw::shell
