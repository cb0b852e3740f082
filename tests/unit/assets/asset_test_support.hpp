// Helpers shared by the asset tests: the files of a folder as the table should
// hold them, and the window size a brotli stream declares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "support/files.hpp"

namespace kova_asset_test {

using Bytes = std::vector<std::uint8_t>;

inline std::map<std::string, Bytes> read_folder(const std::filesystem::path& root) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files["/" + entry.path().lexically_relative(root).generic_string()] = kova_test::read_bytes(entry.path());
  }
  return files;
}

// WBITS of the stream header (RFC 7932, 9.1); -1 for an empty or non-standard header.
inline int brotli_window_bits(std::span<const std::uint8_t> stream) {
  if (stream.empty()) return -1;
  const unsigned bits = stream[0] | (stream.size() > 1 ? stream[1] << 8 : 0);
  if ((bits & 1) == 0) return 16;
  const unsigned n = (bits >> 1) & 7;
  if (n != 0) return 17 + static_cast<int>(n);
  const unsigned m = (bits >> 4) & 7;
  if (m == 1) return -1;  // large-window extension
  return m != 0 ? 8 + static_cast<int>(m) : 17;
}

inline Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace kova_asset_test
