// Big5, EUC-JP, ISO-2022-JP, Shift_JIS and EUC-KR against a second, literal
// transcription of the standard's decoders: an I/O queue with restore, the
// handler results of the standard and the indexes read from indexes.json at
// run time. Node's TextDecoder cannot serve here: for these labels it runs
// ICU converters of other code pages (see encoding_node_test.cpp), and its
// ISO-2022-JP swallows broken escape sequences that the standard gives back.
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "encoding/decoder.hpp"
#include "random_bytes.hpp"
#include "standard_data.hpp"

namespace {

using fw::encoding::Encoding;

// Value read() returns once the queue is empty. Bytes are stored as 0 to 255, so -1 can never be
// mistaken for a byte, and every decoder tests for it before any range check.
constexpr int kEnd = -1;  // end-of-queue

// The handler result model_decode stops on; it is the only way out of its loop.
struct Finished {};
// The byte was taken in, but nothing is emitted yet; the loop just reads the next byte.
struct Continue {};
// An error result; model_decode turns each one into one U+FFFD.
struct Failed {};
using Result = std::variant<Finished, Continue, Failed, std::u32string>;

// The standard's I/O queue over the input bytes, with a way to push items back in front of what is
// left.
class Queue {
 public:
  // Bytes are widened to int so that kEnd can share the type with them.
  explicit Queue(const std::vector<std::uint8_t>& bytes) : items_(bytes.begin(), bytes.end()) {}
  int read() {
    // On empty, each call returns kEnd again without changing anything. A handler can therefore
    // report an error at the end and still be called again with kEnd to finish.
    if (items_.empty()) return kEnd;
    const int item = items_.front();
    items_.pop_front();
    return item;
  }
  // Items go in front in the order given, so restore({lead, byte}) makes lead the next read and
  // byte the one after it.
  void restore(std::initializer_list<int> items) { items_.insert(items_.begin(), items); }

 private:
  std::deque<int> items_;
};

// Copies the named array from indexes.json, turning null entries into 0, which the decoders read
// as "no code point". json::at throws if the name is absent.
std::vector<char32_t> load_index(const char* name) {
  std::vector<char32_t> out;
  for (const auto& entry : kova_encoding_test::indexes_json().at(name)) {
    out.push_back(entry.is_null() ? 0 : entry.get<char32_t>());
  }
  return out;
}

// Null as 0, like the index files' missing entries.
char32_t index_code_point(const std::vector<char32_t>& index, long pointer) {
  // A negative pointer, or one past the end, also gives 0, so the caller reports an error instead
  // of reading out of bounds.
  return pointer >= 0 && pointer < static_cast<long>(index.size()) ? index[pointer] : 0;
}

// Both bounds are inclusive.
bool in(int byte, int low, int high) { return byte >= low && byte <= high; }
// kEnd is -1, so it never counts as ASCII; a kEnd trail is never restored.
bool is_ascii(int byte) { return in(byte, 0x00, 0x7F); }

Result one(char32_t code_point) { return std::u32string(1, code_point); }

// The lead-byte decoders' first steps: "If byte is end-of-queue and lead is
// not 0x00, set lead to 0x00, and return error. If byte is end-of-queue,
// return finished."
Result end_of_queue(int& leading) {
  // Clearing the lead here makes the next kEnd call, which read() will deliver, return Finished. A
  // cut sequence at the end therefore yields exactly one U+FFFD.
  if (leading != 0) {
    leading = 0;
    return Failed{};
  }
  return Finished{};
}

// Their last steps for a trail byte: "If code point is non-null, return a code
// point whose value is code point. If byte is an ASCII byte, restore byte to
// ioQueue. Return error."
Result code_point_or_error(Queue& queue, char32_t code_point, int byte) {
  // Zero means the index had no entry, or that the trail byte was out of range.
  if (code_point != 0) return one(code_point);
  // For example, EUC-KR 0x81 0x20: 0x20 is outside 0x41 to 0xFE, so the result is an error and
  // 0x20 is read again as a space, giving U+FFFD then " ".
  if (is_ascii(byte)) queue.restore({byte});
  return Failed{};
}

// leading holds a pending lead byte, 0 when there is none. No lead is 0, since leads are 0x81 to
// 0xFE.
struct Big5 {
  int leading = 0;
  Result handle(Queue& queue, int byte) {
    // Loaded on the first call and shared by every Big5 value afterwards.
    static const auto index = load_index("big5");
    if (byte == kEnd) return end_of_queue(leading);
    if (leading != 0) {
      const int lead = leading;
      // Cleared before any check, so every path out of this branch leaves no pending lead.
      leading = 0;
      long pointer = -1;
      // Trails 0x40 to 0x7E map to 0 to 62 and trails 0xA1 to 0xFE map to 63 to 156, giving 157
      // per lead. For example, 0x88 0x62 gives 7 * 157 + 0x22 = 1133.
      const int offset = byte < 0x7F ? 0x40 : 0x62;
      if (in(byte, 0x40, 0x7E) || in(byte, 0xA1, 0xFE)) pointer = (lead - 0x81) * 157 + (byte - offset);
      // These four pointers decode to two code points each instead of to an index entry.
      if (pointer == 1133) return std::u32string(U"\u00CA\u0304");
      if (pointer == 1135) return std::u32string(U"\u00CA\u030C");
      if (pointer == 1164) return std::u32string(U"\u00EA\u0304");
      if (pointer == 1166) return std::u32string(U"\u00EA\u030C");
      // A pointer of -1 means the trail was in neither range.
      const char32_t code_point = pointer < 0 ? 0 : index_code_point(index, pointer);
      return code_point_or_error(queue, code_point, byte);
    }
    if (is_ascii(byte)) return one(byte);
    if (in(byte, 0x81, 0xFE)) {
      leading = byte;
      return Continue{};
    }
    // 0x80 and 0xFF are errors when they stand alone.
    return Failed{};
  }
};

struct EucJp {
  // Set by a 0x8F prefix. It picks the JIS X 0212 index for the pair that follows and is cleared
  // once that pair ends, found or not.
  bool jis0212 = false;
  int leading = 0;
  Result handle(Queue& queue, int byte) {
    static const auto index_jis0208 = load_index("jis0208");
    static const auto index_jis0212 = load_index("jis0212");
    if (byte == kEnd) return end_of_queue(leading);
    // Halfwidth katakana: 0xA1 gives U+FF61 and 0xDF gives U+FF9F.
    if (leading == 0x8E && in(byte, 0xA1, 0xDF)) {
      leading = 0;
      return one(0xFF61 - 0xA1 + byte);
    }
    if (leading == 0x8F && in(byte, 0xA1, 0xFE)) {
      jis0212 = true;
      // The second byte of 0x8F L T becomes the new lead, so the three bytes decode as the pair L
      // T in the JIS X 0212 index.
      leading = byte;
      return Continue{};
    }
    // A lead of 0x8E or 0x8F followed by an out-of-range byte also ends here. It fails the 0xA1 to
    // 0xFE test, so the result is an error.
    if (leading != 0) {
      const int lead = leading;
      leading = 0;
      char32_t code_point = 0;
      if (in(lead, 0xA1, 0xFE) && in(byte, 0xA1, 0xFE)) {
        // For example, 0xB0 0xA1 gives (0xB0 - 0xA1) * 94 + 0 = 1410.
        code_point = index_code_point(jis0212 ? index_jis0212 : index_jis0208, (lead - 0xA1) * 94 + byte - 0xA1);
      }
      jis0212 = false;
      return code_point_or_error(queue, code_point, byte);
    }
    if (is_ascii(byte)) return one(byte);
    // Any other byte from 0x80 to 0xFF, that is 0x80 to 0x8D, 0x90 to 0xA0 and 0xFF, is an error
    // alone.
    if (byte == 0x8E || byte == 0x8F || in(byte, 0xA1, 0xFE)) {
      leading = byte;
      return Continue{};
    }
    return Failed{};
  }
};

struct Iso2022Jp {
  // Ascii, Roman, Katakana and LeadingByte are output states. TrailingByte, EscapeStart and Escape
  // last only within a sequence.
  enum State { Ascii, Roman, Katakana, LeadingByte, TrailingByte, EscapeStart, Escape };
  State state = Ascii;
  // The state a failed escape falls back to.
  State output_state = Ascii;
  int leading = 0;
  // True right after an escape sequence switched state, and cleared by any output or error. Two
  // escapes in a row therefore give one error.
  bool output = false;

  Result handle(Queue& queue, int byte) {
    static const auto index_jis0208 = load_index("jis0208");
    switch (state) {
      case Ascii:
        if (byte == 0x1B) return escape_start();
        // SO and SI (0x0E, 0x0F) are errors even though they are ASCII.
        if (byte != kEnd && is_ascii(byte) && byte != 0x0E && byte != 0x0F) {
          output = false;
          return one(byte);
        }
        // End of input in an output state finishes at once, with no error.
        if (byte == kEnd) return Finished{};
        output = false;
        return Failed{};
      case Roman:
        if (byte == 0x1B) return escape_start();
        // Roman differs from Ascii only here: 0x5C gives U+00A5 and 0x7E gives U+203E.
        if (byte == 0x5C) {
          output = false;
          return one(0xA5);
        }
        if (byte == 0x7E) {
          output = false;
          return one(0x203E);
        }
        if (byte != kEnd && is_ascii(byte) && byte != 0x0E && byte != 0x0F) {
          output = false;
          return one(byte);
        }
        if (byte == kEnd) return Finished{};
        output = false;
        return Failed{};
      case Katakana:
        if (byte == 0x1B) return escape_start();
        // 0x21 to 0x5F map to U+FF61 to U+FF9F.
        if (in(byte, 0x21, 0x5F)) {
          output = false;
          return one(0xFF61 - 0x21 + byte);
        }
        if (byte == kEnd) return Finished{};
        output = false;
        return Failed{};
      case LeadingByte:
        if (byte == 0x1B) return escape_start();
        if (in(byte, 0x21, 0x7E)) {
          output = false;
          leading = byte;
          state = TrailingByte;
          return Continue{};
        }
        if (byte == kEnd) return Finished{};
        output = false;
        return Failed{};
      case TrailingByte:
        // An escape splitting a pair is an error now, and the escape still starts; ESC is not
        // restored.
        if (byte == 0x1B) {
          state = EscapeStart;
          return Failed{};
        }
        if (in(byte, 0x21, 0x7E)) {
          state = LeadingByte;
          // For example, 0x30 0x21 gives (0x30 - 0x21) * 94 + 0 = 1410. The state goes back to
          // LeadingByte whether or not the index has an entry.
          const char32_t code_point = index_code_point(index_jis0208, (leading - 0x21) * 94 + byte - 0x21);
          if (code_point == 0) return Failed{};
          return one(code_point);
        }
        // Any other byte, kEnd included, is dropped with one error. At the end, the next kEnd then
        // finishes from LeadingByte.
        state = LeadingByte;
        return Failed{};
      case EscapeStart:
        if (byte == 0x24 || byte == 0x28) {
          leading = byte;
          state = Escape;
          return Continue{};
        }
        // kEnd is not restored, since read() returns it again anyway; every other byte is decoded
        // afresh in the old output state.
        if (byte != kEnd) queue.restore({byte});
        output = false;
        state = output_state;
        return Failed{};
      case Escape: {
        const int lead = leading;
        leading = 0;
        std::optional<State> next;
        if (lead == 0x28 && byte == 0x42) next = Ascii;
        if (lead == 0x28 && byte == 0x4A) next = Roman;
        if (lead == 0x28 && byte == 0x49) next = Katakana;
        // The recognised sequences are ESC ( B, ESC ( J, ESC ( I, ESC $ @ and ESC $ B.
        if (lead == 0x24 && (byte == 0x40 || byte == 0x42)) next = LeadingByte;
        if (next) {
          // A successful switch also becomes the fallback state for later failed escapes.
          state = output_state = *next;
          const bool was_output = output;
          output = true;
          if (!was_output) return Continue{};
          return Failed{};
        }
        // An unknown sequence is an error. ESC is dropped, and the two bytes after it are read
        // again in the old output state: ESC ( Z in Ascii gives U+FFFD, then "(" and "Z".
        if (byte == kEnd) {
          queue.restore({lead});
        } else {
          queue.restore({lead, byte});
        }
        output = false;
        state = output_state;
        return Failed{};
      }
    }
    return Failed{};
  }

  // Shared by the four output states. It emits nothing until the escape is complete.
  Result escape_start() {
    state = EscapeStart;
    return Continue{};
  }
};

struct ShiftJis {
  int leading = 0;
  Result handle(Queue& queue, int byte) {
    static const auto index_jis0208 = load_index("jis0208");
    if (byte == kEnd) return end_of_queue(leading);
    if (leading != 0) {
      const int lead = leading;
      leading = 0;
      long pointer = -1;
      // Trails 0x40 to 0x7E map to 0 to 62 and trails 0x80 to 0xFC map to 63 to 187, giving 188
      // per lead.
      const int offset = byte < 0x7F ? 0x40 : 0x41;
      // Leads 0x81 to 0x9F map to rows 0 to 30, and leads 0xE0 to 0xFC map to rows 31 to 59.
      const int leading_offset = lead < 0xA0 ? 0x81 : 0xC1;
      if (in(byte, 0x40, 0x7E) || in(byte, 0x80, 0xFC)) pointer = (lead - leading_offset) * 188 + byte - offset;
      // Private use: 0xF0 0x40 gives 47 * 188 = 8836, which is U+E000, and pointer 10715 is
      // U+E757.
      if (in(pointer, 8836, 10715)) return one(0xE000 - 8836 + pointer);
      const char32_t code_point = pointer < 0 ? 0 : index_code_point(index_jis0208, pointer);
      return code_point_or_error(queue, code_point, byte);
    }
    // 0x80 passes through as U+0080.
    if (is_ascii(byte) || byte == 0x80) return one(byte);
    if (in(byte, 0xA1, 0xDF)) return one(0xFF61 - 0xA1 + byte);
    // 0xA0 and 0xFD to 0xFF are errors alone.
    if (in(byte, 0x81, 0x9F) || in(byte, 0xE0, 0xFC)) {
      leading = byte;
      return Continue{};
    }
    return Failed{};
  }
};

struct EucKr {
  int leading = 0;
  Result handle(Queue& queue, int byte) {
    static const auto index = load_index("euc-kr");
    if (byte == kEnd) return end_of_queue(leading);
    if (leading != 0) {
      const int lead = leading;
      leading = 0;
      long pointer = -1;
      // 190 trails per lead. For example, 0xB0 0xA1 gives 47 * 190 + 96 = 9026.
      if (in(byte, 0x41, 0xFE)) pointer = (lead - 0x81) * 190 + (byte - 0x41);
      const char32_t code_point = pointer < 0 ? 0 : index_code_point(index, pointer);
      return code_point_or_error(queue, code_point, byte);
    }
    if (is_ascii(byte)) return one(byte);
    if (in(byte, 0x81, 0xFE)) {
      leading = byte;
      return Continue{};
    }
    return Failed{};
  }
};

// "Process a queue" in replacement mode.
template <class Decoder>
std::string model_decode(const std::vector<std::uint8_t>& bytes) {
  // A fresh decoder for each input, so no lead or ISO-2022-JP state carries over between calls.
  Decoder decoder;
  Queue queue(bytes);
  std::u32string output;
  while (true) {
    // Each handler returns Finished only for kEnd with nothing pending; Continue results add
    // nothing to the output.
    const Result result = decoder.handle(queue, queue.read());
    if (std::holds_alternative<Finished>(result)) break;
    if (std::holds_alternative<Failed>(result)) output += U'\uFFFD';
    // Big5's two-code-point results are appended whole.
    if (const auto* code_points = std::get_if<std::u32string>(&result)) output += *code_points;
  }
  // Turned into UTF-8 so that it compares byte for byte with decode_without_bom.
  return kova_encoding_test::utf8(output);
}

std::string model_decode(Encoding encoding, const std::vector<std::uint8_t>& bytes) {
  switch (encoding) {
    case Encoding::Big5: return model_decode<Big5>(bytes);
    case Encoding::EucJp: return model_decode<EucJp>(bytes);
    case Encoding::Iso2022Jp: return model_decode<Iso2022Jp>(bytes);
    case Encoding::ShiftJis: return model_decode<ShiftJis>(bytes);
    case Encoding::EucKr: return model_decode<EucKr>(bytes);
    // Any other encoding records a test failure and returns an empty string.
    default: ADD_FAILURE() << "no model for " << fw::encoding::encoding_name(encoding); return {};
  }
}

TEST(EncodingAgainstModel, RandomBytesDecodeAsTheStandardsAlgorithmsDo) {
  // A fixed seed, so a failing input repeats from run to run.
  std::mt19937 random(20260521);
  for (const Encoding encoding : {Encoding::Big5, Encoding::EucJp, Encoding::Iso2022Jp, Encoding::ShiftJis,
                                  Encoding::EucKr}) {
    // Round 0 is uniform noise; rounds 1 to 3 are shaped by random_bytes to reach the multi-byte
    // paths.
    for (int round = 0; round < 4; ++round) {
      std::vector<std::uint8_t> input;
      if (round == 0) {
        input.resize(64 * 1024);  // plain noise
        for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
      } else {
        input = kova_encoding_test::random_bytes(encoding, 80 * 1024, random);
      }
      // first_difference is empty exactly when the outputs match; otherwise it holds a hex excerpt
      // around the first mismatch.
      EXPECT_EQ(kova_encoding_test::first_difference(model_decode(encoding, input),
                                                     fw::encoding::decode_without_bom(input, encoding)),
                "")
          << fw::encoding::encoding_name(encoding) << ", round " << round;
    }
  }
}

// Short inputs reach the end-of-input paths that long ones pass only once.
TEST(EncodingAgainstModel, ShortInputsEndAsTheStandardsAlgorithmsDo) {
  std::mt19937 random(7);
  for (const Encoding encoding : {Encoding::Big5, Encoding::EucJp, Encoding::Iso2022Jp, Encoding::ShiftJis,
                                  Encoding::EucKr}) {
    // 3000 inputs of 1 to 6 bytes per encoding. ASSERT stops at the first mismatch and prints the
    // input in hex.
    for (int round = 0; round < 3000; ++round) {
      const auto input = kova_encoding_test::random_bytes(encoding, 1 + random() % 6, random);
      ASSERT_EQ(kova_encoding_test::to_hex(model_decode(encoding, input)),
                kova_encoding_test::to_hex(fw::encoding::decode_without_bom(input, encoding)))
          << fw::encoding::encoding_name(encoding) << ": "
          << kova_encoding_test::to_hex(std::string(input.begin(), input.end()));
    }
  }
}

}  // namespace
