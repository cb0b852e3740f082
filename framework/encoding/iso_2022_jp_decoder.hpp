// ISO-2022-JP decoder: escape sequences switch between ASCII, JIS X 0201
// Roman, half-width katakana and JIS X 0208.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class Iso2022JpDecoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void finish(Utf8Writer& out);

 private:
  enum class State : std::uint8_t { Ascii, Roman, Katakana, LeadingByte, TrailingByte, EscapeStart, Escape };

  void handle(std::uint8_t byte, Utf8Writer& out);
  void handle_escape(std::uint8_t byte, Utf8Writer& out);
  // An escape sequence that selects nothing: one U+FFFD and back to the state
  // before the escape, in which the caller reads the bytes after ESC again.
  void fail_escape(Utf8Writer& out);

  State state_ = State::Ascii;
  State output_state_ = State::Ascii;
  std::uint8_t leading_ = 0;
  // Whether the last thing read was an escape sequence: two in a row, with
  // nothing between them, are an error.
  bool output_ = false;
};

}  // namespace fw::encoding
