#include "encoding/utf8_decoder.hpp"

#include "encoding/ascii.hpp"
#include "encoding/utf8.hpp"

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

// The valid UTF-8 at the start of `p`: its length, then the sequence that
// breaks it (its lead byte and the continuation bytes that fit it) and whether
// the input ends inside that sequence.
struct Utf8Scan {
  std::size_t valid;
  std::size_t broken;
  bool cut_short;
};

inline Utf8Scan scan_valid(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    i += ascii::prefix_length(p + i, n - i);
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
    return {i, 1 + seen, lead.needed != 0 && i + 1 + seen == n};
  }
  return {n, 0, false};
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void Utf8Decoder::feed(std::span<const std::uint8_t> bytes, Utf8Writer& out) {
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n && bytes_needed_ != 0) handle(p[i++], out);

  // Valid input is its own output: scan, and copy each valid stretch at once.
  while (i < n) {
    const Utf8Scan scan = scan_valid(p + i, n - i);
    out.append(p + i, scan.valid);
    i += scan.valid;
    if (i == n) break;
    if (scan.cut_short) {
      // The input ends inside the sequence; the next chunk may complete it.
      for (; i < n; ++i) handle(p[i], out);
      return;
    }
    out.put_replacement();
    i += scan.broken;
  }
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

bool is_valid_utf8(std::string_view bytes) {
  return scan_valid(as_bytes(bytes).data(), bytes.size()).valid == bytes.size();
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  Utf8Writer writer(out, bytes.size());
  Utf8Decoder decoder;
  decoder.feed(as_bytes(bytes), writer);
  decoder.finish(writer);
}

std::u32string utf8_code_points(std::string_view bytes) {
  std::string decoded;
  if (!is_valid_utf8(bytes)) {
    append_utf8_lossy(decoded, bytes);
    bytes = decoded;
  }
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code_point = (code_point << 6) | (bytes[i + k] & 0x3F);
    out.push_back(code_point);
    i += length;
  }
  return out;
}

std::string utf8_from_code_points(std::u32string_view code_points) {
  std::string out;
  {
    Utf8Writer writer(out, code_points.size());
    for (const char32_t code_point : code_points) writer.put(code_point);
  }
  return out;
}

}  // namespace fw::encoding
