/*
 * Decides, byte by byte, whether a byte belongs to one of the percent-encode sets, and appends
 * either the byte itself or its %XX form to an output string. Every byte below 0x20 or above 0x7E
 * is in every set. The query set grows into special-query, and into path and then userinfo, each
 * adding bytes to the one before. Fragment stands apart after the shared control test.
 */
#include "proxy/url/percent_encoding.hpp"

namespace kova_lib::proxy::url {

bool in_encode_set(unsigned char byte, EncodeSet set) {
  if (byte < 0x20 || byte > 0x7E) return true;
  if (set == EncodeSet::C0Control) return false;
  if (set == EncodeSet::Fragment) {
    return byte == ' ' || byte == '"' || byte == '<' || byte == '>' || byte == '`';
  }
  const bool query = byte == ' ' || byte == '"' || byte == '#' || byte == '<' || byte == '>';
  if (set == EncodeSet::Query) return query;
  if (set == EncodeSet::SpecialQuery) return query || byte == '\'';
  const bool path = query || byte == '?' || byte == '^' || byte == '`' || byte == '{' || byte == '}';
  if (set == EncodeSet::Path) return path;
  // Userinfo is the last set and falls through to here: it is the path set plus these bytes, and
  // '[' to '^' takes in '[', '\\', ']' and '^'.
  return path || byte == '/' || byte == ':' || byte == ';' || byte == '=' || byte == '@' ||
         (byte >= '[' && byte <= '^') || byte == '|';
}

void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (!in_encode_set(byte, set)) {
    out += static_cast<char>(byte);
    return;
  }
  out += '%';
  // The high nibble comes first, then the low one, in upper case: byte 0xE9 gives "%E9".
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
  for (char c : text) append_percent_encoded(out, static_cast<unsigned char>(c), set);
}

}  // namespace kova_lib::proxy::url
