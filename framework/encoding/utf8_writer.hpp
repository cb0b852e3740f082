// Appends UTF-8 to a string, growing it ahead of the writes so that the
// decoders' loops can write without a bounds check per byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace fw::encoding {

class Utf8Writer {
 public:
  // Writes after the current end of `out`; `expected` is a size hint in bytes.
  explicit Utf8Writer(std::string& out, std::size_t expected = 0) : out_(out), length_(out.size()) {
    if (expected > 0) grow(expected);
  }
  ~Utf8Writer() { out_.resize(length_); }
  Utf8Writer(const Utf8Writer&) = delete;
  Utf8Writer& operator=(const Utf8Writer&) = delete;

  // Room for at least `count` bytes at the end; pass what was written to advance().
  char* room(std::size_t count) {
    if (out_.size() - length_ < count) grow(count);
    return out_.data() + length_;
  }
  void advance(std::size_t count) { length_ += count; }

  // Bytes that are already valid UTF-8.
  void append(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    std::memcpy(room(count), bytes, count);
    length_ += count;
  }

  void put_ascii(std::uint8_t byte) {
    *room(1) = static_cast<char>(byte);
    ++length_;
  }

  // A scalar value (never a surrogate).
  void put(char32_t code_point) {
    char* p = room(4);
    if (code_point < 0x80) {
      p[0] = static_cast<char>(code_point);
      length_ += 1;
    } else if (code_point < 0x800) {
      p[0] = static_cast<char>(0xC0 | (code_point >> 6));
      p[1] = static_cast<char>(0x80 | (code_point & 0x3F));
      length_ += 2;
    } else if (code_point < 0x10000) {
      p[0] = static_cast<char>(0xE0 | (code_point >> 12));
      p[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      p[2] = static_cast<char>(0x80 | (code_point & 0x3F));
      length_ += 3;
    } else {
      p[0] = static_cast<char>(0xF0 | (code_point >> 18));
      p[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
      p[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      p[3] = static_cast<char>(0x80 | (code_point & 0x3F));
      length_ += 4;
    }
  }

  // The decoders' answer to an error in replacement mode.
  void put_replacement() {
    char* p = room(3);
    p[0] = '\xEF';
    p[1] = '\xBF';
    p[2] = '\xBD';
    length_ += 3;
  }

 private:
  void grow(std::size_t count) {
    // Doubling keeps the number of copies small for long texts.
    out_.resize(std::max({length_ + count, out_.size() * 2, std::size_t{64}}));
  }

  std::string& out_;
  std::size_t length_;  // bytes of `out_` written so far
};

}  // namespace fw::encoding
