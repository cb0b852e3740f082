// C++ string literals that hold exactly the given bytes, for the generators.
// Printable ASCII stands as itself but for '"', '\' and '?' (so no trigraph
// can form); every other byte is a three-digit octal escape, which never runs
// on into the character after it, as a hex escape would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kova_codegen {

inline void append_literal_byte(std::string& out, std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' && byte != '?') {
    out.push_back(static_cast<char>(byte));
    return;
  }
  out.push_back('\\');
  out.push_back(static_cast<char>('0' + ((byte >> 6) & 7)));
  out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
  out.push_back(static_cast<char>('0' + (byte & 7)));
}

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One literal: "...".
inline std::string cpp_string_literal(std::string_view text) {
  std::string out = "\"";
  for (std::uint8_t byte : bytes_of(text)) append_literal_byte(out, byte);
  out.push_back('"');
  return out;
}

// Adjacent literals, a new line after at least `width` characters of escaped
// text, each line indented; "" for no bytes. The last line has no line end.
inline std::string cpp_string_literal_lines(std::span<const std::uint8_t> bytes, std::string_view indent,
                                            std::size_t width = 96) {
  if (bytes.empty()) return std::string(indent) + "\"\"";
  std::string out;
  std::string line;
  for (std::uint8_t byte : bytes) {
    append_literal_byte(line, byte);
    if (line.size() >= width) {
      out.append(indent).append("\"").append(line).append("\"\n");
      line.clear();
    }
  }
  if (!line.empty()) out.append(indent).append("\"").append(line).append("\"\n");
  out.pop_back();
  return out;
}

}  // namespace kova_codegen
