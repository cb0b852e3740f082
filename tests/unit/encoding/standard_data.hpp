// The Encoding Standard's own data (framework/encoding/data), read afresh by
// the tests, and small helpers to state expected text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "encoding/decoder.hpp"

namespace kova_encoding_test {

const nlohmann::json& encodings_json();
const nlohmann::json& indexes_json();

struct StandardEncoding {
  std::string name;
  std::string heading;
  std::vector<std::string> labels;
};
const std::vector<StandardEncoding>& standard_encodings();

// The encoding of that name in the standard; fails the test when unknown.
fw::encoding::Encoding encoding_named(std::string_view name);

// UTF-8 of a sequence of code points.
std::string utf8(std::u32string_view code_points);

// "41 C3 A9" -> {0x41, 0xC3, 0xA9}
std::vector<std::uint8_t> from_hex(std::string_view hex);
// Bytes as "41 C3 A9", for failure messages.
std::string to_hex(std::string_view bytes);

std::string decode_hex(std::string_view hex, fw::encoding::Encoding encoding);

// Where two texts first differ, with the bytes around it, or "" when equal.
std::string first_difference(std::string_view expected, std::string_view actual);

}  // namespace kova_encoding_test
