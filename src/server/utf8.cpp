#include "server/utf8.hpp"

#include <cstdint>

namespace kova_lib::server {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Lead {
  int continuation_bytes;  // 0: not a lead byte
  std::uint8_t lowest_second;
  std::uint8_t highest_second;
};

// Bounds on the second byte rule out overlong forms, surrogates and values
// above U+10FFFF, so a bad sequence is cut at its first wrong byte.
Lead lead_of(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
  if (byte == 0xE0) return {2, 0xA0, 0xBF};
  if ((byte >= 0xE1 && byte <= 0xEC) || byte == 0xEE || byte == 0xEF) return {2, 0x80, 0xBF};
  if (byte == 0xED) return {2, 0x80, 0x9F};
  if (byte == 0xF0) return {3, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
  if (byte == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

// Length of the valid sequence at `at`, or 0 with `invalid_length` set to the
// maximal invalid part that starts there.
std::size_t valid_sequence(std::string_view bytes, std::size_t at, std::size_t& invalid_length) {
  Lead lead = lead_of(static_cast<std::uint8_t>(bytes[at]));
  if (lead.continuation_bytes == 0) {
    invalid_length = 1;
    return 0;
  }
  std::size_t next = at + 1;
  for (int k = 0; k < lead.continuation_bytes; ++k, ++next) {
    std::uint8_t low = k == 0 ? lead.lowest_second : 0x80;
    std::uint8_t high = k == 0 ? lead.highest_second : 0xBF;
    if (next >= bytes.size() || static_cast<std::uint8_t>(bytes[next]) < low ||
        static_cast<std::uint8_t>(bytes[next]) > high) {
      invalid_length = next - at;
      return 0;
    }
  }
  return next - at;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<std::uint8_t>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    std::size_t invalid = 0;
    std::size_t length = valid_sequence(bytes, at, invalid);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t run = at;  // copy stretches of ASCII at once
    while (run < bytes.size() && static_cast<std::uint8_t>(bytes[run]) < 0x80) ++run;
    out.append(bytes.substr(at, run - at));
    at = run;
    if (at == bytes.size()) break;
    std::size_t invalid = 0;
    std::size_t length = valid_sequence(bytes, at, invalid);
    if (length > 0) {
      out.append(bytes.substr(at, length));
      at += length;
    } else {
      out.append(kReplacement);
      at += invalid;
    }
  }
}

}  // namespace kova_lib::server
