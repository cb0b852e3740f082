/*
 * Loads encodings.json and indexes.json from KOVA_ENCODING_DATA_DIR, each once, into
 * function-local statics. standard_encodings flattens the grouped encoding list in file order, and
 * encoding_named turns a name into an Encoding by its position in that list. The helpers that
 * follow encode code points as UTF-8, convert bytes to and from hex, and build first_difference's
 * failure message.
 */
#include "standard_data.hpp"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "support/files.hpp"

namespace kova_encoding_test {

namespace {

nlohmann::json load(const char* file) {
  return kova_test::read_json(std::filesystem::path(KOVA_ENCODING_DATA_DIR) / file);
}

}  // namespace

const nlohmann::json& encodings_json() {
  static const nlohmann::json data = load("encodings.json");
  return data;
}

const nlohmann::json& indexes_json() {
  static const nlohmann::json data = load("indexes.json");
  return data;
}

const std::vector<StandardEncoding>& standard_encodings() {
  static const std::vector<StandardEncoding> list = [] {
    std::vector<StandardEncoding> out;
    // Each group carries a heading and its encodings; every encoding is stored with its group's
    // heading.
    for (const auto& group : encodings_json()) {
      for (const auto& item : group["encodings"]) {
        out.push_back({item["name"].get<std::string>(), group["heading"].get<std::string>(),
                       item["labels"].get<std::vector<std::string>>()});
      }
    }
    return out;
  }();
  return list;
}

fw::encoding::Encoding encoding_named(std::string_view name) {
  const auto& list = standard_encodings();
  const auto it = std::find_if(list.begin(), list.end(), [&](const StandardEncoding& e) { return e.name == name; });
  // An unknown name records a test failure and returns Utf8, so the caller can go on.
  if (it == list.end()) {
    ADD_FAILURE() << "no encoding named " << name;
    return fw::encoding::Encoding::Utf8;
  }
  // The enumerator's value is the position in encodings.json, so the Encoding enum must follow
  // that file's order.
  return static_cast<fw::encoding::Encoding>(it - list.begin());
}

// Plain UTF-8 by code point range: U+20AC gives E2 82 AC.
std::string utf8(std::u32string_view code_points) {
  std::string out;
  for (const char32_t c : code_points) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  std::istringstream in{std::string(hex)};
  std::string byte;
  while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
  return out;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Upper-case digit pairs separated by single spaces; empty input gives an empty string.
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

std::string decode_hex(std::string_view hex, fw::encoding::Encoding encoding) {
  const auto bytes = from_hex(hex);
  return fw::encoding::decode_without_bom(bytes, encoding);
}

std::string first_difference(std::string_view expected, std::string_view actual) {
  // std::mismatch with both ends stops at the shorter input, so at never exceeds either size.
  const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  // The empty string is what the tests compare against for a match.
  if (mismatch.first == expected.end() && mismatch.second == actual.end()) return "";
  const auto at = static_cast<std::size_t>(mismatch.first - expected.begin());
  // The excerpt starts up to 12 bytes before the mismatch and shows up to 32 bytes from each side,
  // so at 40 it shows bytes 28 to 59.
  const std::size_t from = at < 12 ? 0 : at - 12;
  std::ostringstream out;
  out << "first difference at output byte " << at << " (sizes " << expected.size() << " and " << actual.size()
      << ")\n  expected: " << to_hex(expected.substr(from, 32)) << "\n  actual:   " << to_hex(actual.substr(from, 32));
  return out.str();
}

}  // namespace kova_encoding_test
