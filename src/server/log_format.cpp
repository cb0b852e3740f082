/*
 * Builds the text records of the sidecar log: a start banner, timestamped event lines, and the
 * text of each child-process event. event_text picks a label by the event's alternative and passes
 * captured bytes through append_utf8_lossy. It then trims trailing white space, both ASCII and the
 * wider Unicode White_Space characters listed in kWideWhiteSpace, so a line ending from the child
 * does not stand before the newline event_line adds.
 */
#include "server/log_format.hpp"

#include <array>
#include <type_traits>

#include "encoding/utf8.hpp"

namespace kova_lib::server {
namespace {

// White_Space above U+007F, as UTF-8.
constexpr std::array<std::string_view, 19> kWideWhiteSpace = {
    "\xC2\x85",      // U+0085 next line
    "\xC2\xA0",      // U+00A0 no-break space
    "\xE1\x9A\x80",  // U+1680
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
    "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A",  // U+2000..U+200A
    "\xE2\x80\xA8",  // U+2028
    "\xE2\x80\xA9",  // U+2029
    "\xE2\x80\xAF",  // U+202F
    "\xE2\x81\x9F",  // U+205F
    "\xE3\x80\x80",  // U+3000
};

// Length of the white-space character that ends `text`, or 0.
std::size_t trailing_white_space_length(std::string_view text) {
  if (text.empty()) return 0;
  char last = text.back();
  // '\t' through '\r' covers tab, line feed, vertical tab, form feed and carriage return.
  if ((last >= '\t' && last <= '\r') || last == ' ') return 1;
  // In valid UTF-8 a matching suffix starts at a lead byte, so it is a whole character.
  for (auto space : kWideWhiteSpace)
    if (text.ends_with(space)) return space.size();
  return 0;
}

std::string labelled_line(std::string_view label, const std::string& bytes) {
  std::string text(label);
  fw::encoding::append_utf8_lossy(text, bytes);
  return text;
}

}  // namespace

void trim_trailing_white_space(std::string& text) {
  while (std::size_t length = trailing_white_space_length(text)) text.resize(text.size() - length);
}

std::string optional_number(std::optional<std::int32_t> value) {
  if (!value) return "None";
  return "Some(" + std::to_string(*value) + ")";
}

std::string start_banner(std::uint64_t millis) {
  return "\n[" + std::to_string(millis) + "] --- sidecar starting ---\n";
}

std::string event_line(std::uint64_t millis, std::string_view text) {
  std::string line = "[" + std::to_string(millis) + "] ";
  line.append(text);
  line.push_back('\n');
  return line;
}

std::string event_text(const fw::shell::CommandEvent& event) {
  namespace ev = fw::shell::event;
  std::string text = std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ev::Stdout>) {
          return labelled_line("[OUT] ", e.bytes);
        } else if constexpr (std::is_same_v<E, ev::Stderr>) {
          return labelled_line("[ERR] ", e.bytes);
        } else if constexpr (std::is_same_v<E, ev::Error>) {
          return labelled_line("[SPAWN-ERROR] ", e.message);
        } else {
          // The remaining alternative is termination, whose code and signal each show as Some(n)
          // or None, as in "[TERMINATED] code=Some(0) signal=None".
          return "[TERMINATED] code=" + optional_number(e.code) + " signal=" + optional_number(e.signal);
        }
      },
      event);
  // Trimming runs after the label is added, so an all-blank output line "[OUT] " ends up as
  // "[OUT]".
  trim_trailing_white_space(text);
  return text;
}

}  // namespace kova_lib::server
