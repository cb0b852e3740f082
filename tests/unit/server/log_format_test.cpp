#include "server/log_format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kova_lib::server {
namespace {

namespace ev = fw::shell::event;
using fw::shell::CommandEvent;

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(LogRecords, BannerAndEventLineHaveTheirExactForm) {
  EXPECT_EQ(start_banner(1700000000123), "\n[1700000000123] --- sidecar starting ---\n");
  EXPECT_EQ(event_line(1700000000123, "[OUT] abc"), "[1700000000123] [OUT] abc\n");
  EXPECT_EQ(event_line(0, "[ERR]"), "[0] [ERR]\n");
}

struct TextCase {
  const char* name;
  CommandEvent event;
  std::string text;
};

class EventTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(EventTextTest, RendersTheEvent) { EXPECT_EQ(event_text(GetParam().event), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Table, EventTextTest,
    ::testing::Values(
        TextCase{"CrLfRemoved", ev::Stdout{"abc\r\n"}, "[OUT] abc"},
        TextCase{"LoneCarriageReturnRemoved", ev::Stdout{"50%\r"}, "[OUT] 50%"},
        TextCase{"LineWithoutEnding", ev::Stdout{"last"}, "[OUT] last"},
        TextCase{"EmptyStderrLineIsTheBareLabel", ev::Stderr{"\n"}, "[ERR]"},
        TextCase{"BlankLineIsTheBareLabel", ev::Stdout{" \t \r\n"}, "[OUT]"},
        TextCase{"LeadingBlanksStay", ev::Stdout{"  indented\n"}, "[OUT]   indented"},
        TextCase{"InnerCarriageReturnStays", ev::Stdout{"a\rb\n"}, "[OUT] a\rb"},
        TextCase{"ControlCharactersStay", ev::Stderr{"\x1b[31mred\x1b[0m\n"}, "[ERR] \x1b[31mred\x1b[0m"},
        TextCase{"InvalidByteReplaced", ev::Stdout{"a\xFF" "b\n"}, "[OUT] a" + kReplacement + "b"},
        TextCase{"EachMaximalInvalidPartReplacedOnce", ev::Stderr{"a\xF1\x80\x80\xE1\x80\xC2" "b\xE2\x82\n"},
                 "[ERR] a" + kReplacement + kReplacement + kReplacement + "b" + kReplacement},
        TextCase{"WideWhiteSpaceTrimmed", ev::Stdout{"x\xC2\x85\xC2\xA0\xE2\x80\x8A\xE2\x80\xAF\xE3\x80\x80\n"}, "[OUT] x"},
        // U+200B and U+180E are not White_Space.
        TextCase{"ZeroWidthSpaceStays", ev::Stdout{"x\xE2\x80\x8B\n"}, "[OUT] x\xE2\x80\x8B"},
        TextCase{"MongolianVowelSeparatorStays", ev::Stdout{"x\xE1\xA0\x8E"}, "[OUT] x\xE1\xA0\x8E"},
        TextCase{"Error", ev::Error{"reading failed: Bad file descriptor\n"}, "[SPAWN-ERROR] reading failed: Bad file descriptor"},
        TextCase{"ExitCode", ev::Terminated{3, std::nullopt}, "[TERMINATED] code=Some(3) signal=None"},
        TextCase{"NegativeExitCode", ev::Terminated{-1, std::nullopt}, "[TERMINATED] code=Some(-1) signal=None"},
        TextCase{"Signal", ev::Terminated{std::nullopt, 9}, "[TERMINATED] code=None signal=Some(9)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kova_lib::server
