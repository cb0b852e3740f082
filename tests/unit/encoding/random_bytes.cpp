/*
 * Builds random byte strings that follow an encoding's shapes, from a list of tokens per encoding.
 * Each token is a list of byte ranges, and one byte is drawn from each range in turn. random_bytes
 * picks tokens uniformly until the output reaches the requested size, and it sometimes emits only
 * the start of a token. The kAscii and kAny tokens mix plain text and stray bytes in among the
 * multi-byte sequences. All choices come from the caller's generator, so one seed always gives the
 * same bytes.
 */
#include "random_bytes.hpp"

#include <utility>

namespace kova_encoding_test {

namespace {

using fw::encoding::Encoding;
using Range = std::pair<std::uint8_t, std::uint8_t>;
using Token = std::vector<Range>;  // one byte from each range in turn

const Range kAny{0x00, 0xFF};
const Range kAscii{0x00, 0x7F};

Range just(std::uint8_t byte) { return {byte, byte}; }

std::vector<Token> tokens_for(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      // The last token reaches the overlong E0 80 and the surrogate ED A0 sequences.
      return {{kAscii}, {kAny}, {{0xC2, 0xDF}, {0x80, 0xBF}}, {{0xE0, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}},
              {{0xF0, 0xF4}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}, {{0xE0, 0xED}, {0x80, 0xA0}, {0x80, 0xBF}}};
    case Encoding::Utf16Be:
      // One-byte tokens leave a unit cut in half. The others give ASCII units, lone high
      // surrogates, lone low surrogates and any unit.
      return {{kAny}, {just(0x00), kAscii}, {{0xD8, 0xDB}, kAny}, {{0xDC, 0xDF}, kAny}, {kAny, kAny}};
    case Encoding::Utf16Le:
      return {{kAny}, {kAscii, just(0x00)}, {kAny, {0xD8, 0xDB}}, {kAny, {0xDC, 0xDF}}, {kAny, kAny}};
    case Encoding::Gbk:
    case Encoding::Gb18030:
      return {{kAscii},
              {kAny},
              {{0x81, 0xFE}, {0x40, 0xFE}},
              {{0x81, 0xFE}, {0x30, 0x39}, {0x81, 0xFE}, {0x30, 0x39}},
              {{0x81, 0x84}, {0x30, 0x39}, {0x81, 0xFE}, {0x30, 0x39}},
              {{0x90, 0xE3}, {0x30, 0x39}, {0x81, 0xFE}, {0x30, 0x39}}};
    case Encoding::Big5:
      // The third token's leads start at 0x87, and its trails cover 0x7F to 0xA0, which neither of
      // the other trail ranges reaches.
      return {{kAscii}, {kAny}, {{0x81, 0xFE}, {0x40, 0x7E}}, {{0x81, 0xFE}, {0xA1, 0xFE}}, {{0x87, 0xFE}, {0x40, 0xFE}}};
    case Encoding::EucJp:
      return {{kAscii}, {kAny}, {{0xA1, 0xFE}, {0xA1, 0xFE}}, {just(0x8E), {0xA1, 0xDF}},
              {just(0x8F), {0xA1, 0xFE}, {0xA1, 0xFE}}};
    case Encoding::Iso2022Jp:
      return {{kAscii},
              {kAny},
              {just(0x1B)},
              {just(0x0E)},
              {just(0x5C)},
              {just(0x7E)},
              {just(0x1B), just(0x28), just(0x42)},
              {just(0x1B), just(0x28), just(0x4A)},
              {just(0x1B), just(0x28), just(0x49)},
              {just(0x1B), just(0x24), just(0x40)},
              {just(0x1B), just(0x24), just(0x42)},
              {just(0x1B), {0x24, 0x28}, kAny},
              {{0x21, 0x7E}, {0x21, 0x7E}},
              {{0x21, 0x5F}}};
    case Encoding::ShiftJis:
      return {{kAscii}, {kAny}, {{0x81, 0x9F}, {0x40, 0xFC}}, {{0xE0, 0xFC}, {0x40, 0xFC}}, {{0xA1, 0xDF}}};
    case Encoding::EucKr:
      return {{kAscii}, {kAny}, {{0x81, 0xFE}, {0x41, 0xFE}}, {{0xB0, 0xC8}, {0xA1, 0xFE}}};
    default:
      // Other encodings get only ASCII and any byte.
      return {{kAscii}, {kAny}};
  }
}

}  // namespace

std::vector<std::uint8_t> random_bytes(Encoding encoding, std::size_t count, std::mt19937& random) {
  const auto tokens = tokens_for(encoding);
  std::vector<std::uint8_t> out;
  // The last token can run past count by up to three bytes, since tokens are at most four bytes
  // long.
  out.reserve(count + 4);
  while (out.size() < count) {
    const Token& token = tokens[random() % tokens.size()];
    // Now and then a sequence is cut short.
    const std::size_t length = token.size() > 1 && random() % 8 == 0 ? 1 + random() % (token.size() - 1) : token.size();
    for (std::size_t i = 0; i < length; ++i) {
      const auto [low, high] = token[i];
      // The uint8_t bounds promote to int, so kAny spans 256 values rather than wrapping to 0.
      out.push_back(static_cast<std::uint8_t>(low + random() % (high - low + 1)));
    }
  }
  return out;
}

}  // namespace kova_encoding_test
