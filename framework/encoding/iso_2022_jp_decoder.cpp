/*
 * Decodes ISO-2022-JP as a state machine in which state_ picks how a byte reads. ESC moves through
 * EscapeStart and Escape until handle_escape either enters a new output state or, through
 * fail_escape, returns to output_state_ and reads the bytes again. leading_ holds the JIS X 0208
 * lead byte in TrailingByte and the byte after ESC in Escape. finish() must run after the last
 * feed() so that an open pair or escape becomes U+FFFD.
 */
#include "encoding/iso_2022_jp_decoder.hpp"

#include <optional>

#include "encoding/index_tables.hpp"

namespace fw::encoding {

namespace {

constexpr std::uint8_t kEscape = 0x1B;

// Shift-out, shift-in and escape never stand for themselves here.
bool is_plain_ascii(std::uint8_t byte) { return byte <= 0x7F && byte != 0x0E && byte != 0x0F && byte != kEscape; }

}  // namespace

void Iso2022JpDecoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) {
  for (const std::uint8_t byte : bytes) handle(byte, out);
}

void Iso2022JpDecoder::finish(Utf8Writer& out) {
  // The end of input is read again after each error until a state takes it.
  while (true) {
    switch (state_) {
      case State::Ascii:
      case State::Roman:
      case State::Katakana:
      case State::LeadingByte:
        return;
      case State::TrailingByte:
        state_ = State::LeadingByte;
        out.put_replacement();
        break;
      case State::EscapeStart:
        fail_escape(out);
        break;
      case State::Escape: {
        const std::uint8_t leading = leading_;
        leading_ = 0;
        fail_escape(out);
        handle(leading, out);
        break;
      }
    }
  }
}

void Iso2022JpDecoder::handle(std::uint8_t byte, Utf8Writer& out) {
  switch (state_) {
    case State::Ascii:
      if (byte == kEscape) {
        state_ = State::EscapeStart;
        return;
      }
      // Any byte other than ESC ends a run of escapes, so a later escape is not counted as the
      // second of a pair.
      output_ = false;
      if (is_plain_ascii(byte)) {
        out.put_ascii(byte);
      } else {
        out.put_replacement();
      }
      return;
    case State::Roman:
      if (byte == kEscape) {
        state_ = State::EscapeStart;
        return;
      }
      output_ = false;
      if (byte == 0x5C) {
        out.put(0x00A5);
      } else if (byte == 0x7E) {
        out.put(0x203E);
      } else if (is_plain_ascii(byte)) {
        out.put_ascii(byte);
      } else {
        out.put_replacement();
      }
      return;
    case State::Katakana:
      if (byte == kEscape) {
        state_ = State::EscapeStart;
        return;
      }
      output_ = false;
      if (byte >= 0x21 && byte <= 0x5F) {
        // Bytes 0x21–0x5F map onto U+FF61–U+FF9F, so 0x21 is U+FF61.
        out.put(0xFF61 - 0x21 + byte);
      } else {
        out.put_replacement();
      }
      return;
    case State::LeadingByte:
      if (byte == kEscape) {
        state_ = State::EscapeStart;
        return;
      }
      output_ = false;
      if (byte >= 0x21 && byte <= 0x7E) {
        leading_ = byte;
        state_ = State::TrailingByte;
      } else {
        out.put_replacement();
      }
      return;
    case State::TrailingByte: {
      if (byte == kEscape) {
        state_ = State::EscapeStart;
        // The waiting lead byte is dropped as one U+FFFD, and the escape is still read.
        out.put_replacement();
        return;
      }
      state_ = State::LeadingByte;
      std::uint32_t code_point = 0;
      if (byte >= 0x21 && byte <= 0x7E) {
        // Each lead has 94 trails from 0x21: lead 0x30 with trail 0x21 gives pointer 15 * 94 =
        // 1410.
        code_point = tables::index_code_point(tables::kIndexJis0208, (leading_ - 0x21u) * 94 + byte - 0x21u);
      }
      if (code_point != 0) {
        out.put(code_point);
      } else {
        out.put_replacement();
      }
      return;
    }
    case State::EscapeStart:
      if (byte == 0x24 || byte == 0x28) {
        leading_ = byte;
        state_ = State::Escape;
        return;
      }
      fail_escape(out);
      handle(byte, out);  // read again in the state before the escape
      return;
    case State::Escape:
      handle_escape(byte, out);
      return;
  }
}

void Iso2022JpDecoder::handle_escape(std::uint8_t byte, Utf8Writer& out) {
  const std::uint8_t leading = leading_;
  leading_ = 0;
  std::optional<State> state;
  if (leading == 0x28 && byte == 0x42) state = State::Ascii;
  if (leading == 0x28 && byte == 0x4A) state = State::Roman;
  if (leading == 0x28 && byte == 0x49) state = State::Katakana;
  if (leading == 0x24 && (byte == 0x40 || byte == 0x42)) state = State::LeadingByte;
  if (state) {
    // output_state_ follows too, so a later failed escape comes back to this state; a selecting
    // escape right after another one adds a single U+FFFD.
    state_ = output_state_ = *state;
    const bool output = output_;
    output_ = true;
    if (output) out.put_replacement();
    return;
  }
  fail_escape(out);
  // Both bytes after the escape are read again.
  handle(leading, out);
  handle(byte, out);
}

void Iso2022JpDecoder::fail_escape(Utf8Writer& out) {
  output_ = false;
  state_ = output_state_;
  out.put_replacement();
}

}  // namespace fw::encoding
