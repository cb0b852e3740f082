// ASCII byte helpers shared by the decoders, the core, the forwarder, the
// backend and the build tools. Only the ASCII letters A-Z and a-z have a case
// here: no locale is consulted and no other byte ever changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace fw::ascii {

constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_alpha(char c) { return is_upper(c) || is_lower(c); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr char lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

inline std::string uppered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

constexpr bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

// The value of a hex digit of either case, or -1.
constexpr int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// TAB, LF, FF, CR and SPACE; not VT.
constexpr bool is_whitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
// HTTP's whitespace: TAB, LF, CR and SPACE.
constexpr bool is_http_whitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// `text` without the characters for which `is_space` holds at either end.
constexpr std::string_view trim(std::string_view text, bool (*is_space)(char) = is_whitespace) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

namespace detail {

// Appends `text` with every "%XX" (two hex digits) as its byte. Any other '%'
// stays as it is, or, when `strict`, makes the decoding fail.
inline bool percent_decode_into(std::string& out, std::string_view text, bool strict) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      const int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
      if (strict) return false;
    }
    out.push_back(text[i]);
  }
  return true;
}

}  // namespace detail

// "%XX" becomes its byte; a '%' without two hex digits after it stays.
inline std::string percent_decode(std::string_view text) {
  std::string out;
  detail::percent_decode_into(out, text, false);
  return out;
}

// The same, but a '%' without two hex digits after it fails the whole text.
inline std::optional<std::string> percent_decode_strict(std::string_view text) {
  std::string out;
  if (!detail::percent_decode_into(out, text, true)) return std::nullopt;
  return out;
}

// How many bytes from the start of `bytes` are below 0x80, eight at a time.
inline std::size_t prefix_length(const std::uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < count && bytes[i] < 0x80) ++i;
  return i;
}

}  // namespace fw::ascii
