// Random input that looks enough like each encoding to reach its multi-byte
// paths: whole and cut sequences, escapes, stray bytes and ASCII mixed.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "encoding/decoder.hpp"

namespace kova_encoding_test {

// About `count` bytes (never fewer).
std::vector<std::uint8_t> random_bytes(fw::encoding::Encoding encoding, std::size_t count, std::mt19937& random);

}  // namespace kova_encoding_test
