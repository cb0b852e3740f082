#include "encoding/utf8_decoder.hpp"

#include "encoding/ascii.hpp"

namespace fw::encoding {

namespace {

struct LeadByte {
  std::uint8_t needed;  // continuation bytes; 0 for a byte that cannot start a sequence
  std::uint8_t lower;   // range of the first continuation byte
  std::uint8_t upper;
};

// Which second bytes are allowed keeps out overlong forms, surrogates and
// values above U+10FFFF.
inline LeadByte classify(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
  if (byte >= 0xE0 && byte <= 0xEF) {
    return {2, static_cast<std::uint8_t>(byte == 0xE0 ? 0xA0 : 0x80),
            static_cast<std::uint8_t>(byte == 0xED ? 0x9F : 0xBF)};
  }
  if (byte >= 0xF0 && byte <= 0xF4) {
    return {3, static_cast<std::uint8_t>(byte == 0xF0 ? 0x90 : 0x80),
            static_cast<std::uint8_t>(byte == 0xF4 ? 0x8F : 0xBF)};
  }
  return {0, 0, 0};
}

}  // namespace

void Utf8Decoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) {
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n && bytes_needed_ != 0) handle(p[i++], out);

  // Valid input is its own output: scan, and copy each valid stretch at once.
  std::size_t valid_from = i;
  while (i < n) {
    i += ascii_prefix_length(p + i, n - i);
    if (i == n) break;
    const LeadByte lead = classify(p[i]);
    std::size_t seen = 0;
    if (lead.needed != 0) {
      std::uint8_t lower = lead.lower;
      std::uint8_t upper = lead.upper;
      while (seen < lead.needed && i + 1 + seen < n) {
        const std::uint8_t byte = p[i + 1 + seen];
        if (byte < lower || byte > upper) break;
        lower = 0x80;
        upper = 0xBF;
        ++seen;
      }
      if (seen == lead.needed) {
        i += 1 + seen;
        continue;
      }
    }
    out.append(p + valid_from, i - valid_from);
    if (lead.needed != 0 && i + 1 + seen == n) {
      // The input ends inside the sequence; the next chunk may complete it.
      for (; i < n; ++i) handle(p[i], out);
      return;
    }
    out.put_replacement();
    i += 1 + seen;
    valid_from = i;
  }
  out.append(p + valid_from, n - valid_from);
}

void Utf8Decoder::finish(Utf8Writer& out) {
  if (bytes_needed_ != 0) {
    reset();
    out.put_replacement();
  }
}

void Utf8Decoder::handle(std::uint8_t byte, Utf8Writer& out) {
  if (bytes_needed_ == 0) {
    if (byte < 0x80) {
      out.put_ascii(byte);
      return;
    }
    const LeadByte lead = classify(byte);
    if (lead.needed == 0) {
      out.put_replacement();
      return;
    }
    bytes_needed_ = lead.needed;
    lower_boundary_ = lead.lower;
    upper_boundary_ = lead.upper;
    code_point_ = byte & (0x7F >> (lead.needed + 1));
    return;
  }
  if (byte < lower_boundary_ || byte > upper_boundary_) {
    reset();
    out.put_replacement();
    handle(byte, out);  // the byte may start something new
    return;
  }
  lower_boundary_ = 0x80;
  upper_boundary_ = 0xBF;
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (++bytes_seen_ != bytes_needed_) return;
  const char32_t code_point = code_point_;
  reset();
  out.put(code_point);
}

void Utf8Decoder::reset() {
  code_point_ = 0;
  bytes_seen_ = 0;
  bytes_needed_ = 0;
  lower_boundary_ = 0x80;
  upper_boundary_ = 0xBF;
}

}  // namespace fw::encoding
