// Writes the C++ source that defines the tables declared in
// framework/encoding/index_tables.hpp.
#pragma once

#include <cstdint>
#include <string>

#include "table_source.hpp"

namespace kova_encoding_tablegen {

// A single-byte table entry: the UTF-8 bytes of `code_point` (a BMP scalar
// value; first byte in the low bits) and their count in the top byte.
std::uint32_t packed_utf8(std::uint32_t code_point);

std::string write_tables(const TableSource& source);

}  // namespace kova_encoding_tablegen
