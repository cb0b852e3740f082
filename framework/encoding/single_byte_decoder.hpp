// Decoder of the single-byte encodings (and x-user-defined, which has the same
// shape): ASCII bytes stand for themselves, the others go through a table.
#pragma once

#include <cstdint>
#include <span>

#include "encoding/index_tables.hpp"
#include "encoding/utf8_writer.hpp"

namespace fw::encoding {

class SingleByteDecoder {
 public:
  explicit SingleByteDecoder(const tables::SingleByteTable& table) : table_(&table) {}
  void feed(std::span<const std::uint8_t> bytes, Utf8Writer& out);
  void finish(Utf8Writer&) {}

  // The room feed() needs for `bytes`: the exact length of their UTF-8 plus
  // the slack of its block writes. Counting first is cheaper than growing a
  // long text.
  std::size_t room_needed(std::span<const std::uint8_t> bytes) const;

 private:
  const tables::SingleByteTable* table_;
};

// x-user-defined: bytes 0x80 to 0xFF are U+F780 to U+F7FF.
const tables::SingleByteTable& x_user_defined_table();

}  // namespace fw::encoding
