// The Encoding Standard's data as the decoders need it, read from its
// encodings.json and indexes.json and checked on the way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace kova_encoding_tablegen {

// Index entries are code points; 0 stands for "no code point" (no index of
// the standard maps a pointer to U+0000).
using IndexTable = std::vector<std::uint32_t>;

struct EncodingInfo {
  std::string name;        // the standard's name, e.g. "ISO-8859-8-I"
  std::string enumerator;  // its fw::encoding::Encoding value, e.g. "Iso8859_8I"
  std::vector<std::string> labels;
  std::optional<IndexTable> single_byte;  // 128 entries for bytes 0x80 to 0xFF
};

struct Gb18030Range {
  std::uint32_t pointer;
  std::uint32_t code_point;
};

struct TableSource {
  std::vector<EncodingInfo> encodings;  // in the standard's order
  IndexTable big5;
  IndexTable euc_kr;
  IndexTable gb18030;
  IndexTable jis0208;
  IndexTable jis0212;
  std::vector<Gb18030Range> gb18030_ranges;
};

// "UTF-16BE" -> "Utf16Be", "ISO-8859-8-I" -> "Iso8859_8I", "Shift_JIS" -> "ShiftJis".
std::string enumerator_name(std::string_view name);

fw::Result<TableSource> read_table_source(const nlohmann::json& encodings,
                                          const nlohmann::json& indexes);

}  // namespace kova_encoding_tablegen
