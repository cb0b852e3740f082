// Checks that hold for every generated asset table against the folder it was
// made from.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "asset_test_support.hpp"
#include "core/assets.hpp"
#include "csp_digest.hpp"

namespace kova_asset_test {

inline bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

inline std::vector<std::string> values_of(const std::vector<fw::CspHash>& hashes) {
  std::vector<std::string> out;
  for (const fw::CspHash& hash : hashes) {
    EXPECT_EQ(hash.kind, fw::CspHash::Kind::Script);
    out.emplace_back(hash.value);
  }
  return out;
}

// The script hash list the folder calls for: one per ".js" file, ascending by key.
inline std::vector<std::string> expected_script_hashes(const std::map<std::string, Bytes>& files) {
  std::vector<std::string> out;
  for (const auto& [key, bytes] : files) {  // std::map: ascending byte order
    if (ends_with(key, ".js")) out.push_back(kova_asset_gen::sha256_source(bytes));
  }
  return out;
}

inline void expect_table_matches_folder(const fw::AssetTable& table, const std::filesystem::path& folder) {
  const std::map<std::string, Bytes> files = read_folder(folder);
  ASSERT_FALSE(files.empty()) << folder;
  const fw::EmbeddedAssets assets(table);

  std::set<std::string> stored_keys;
  assets.for_each([&](std::string_view key, std::span<const std::uint8_t> blob) {
    EXPECT_TRUE(stored_keys.emplace(key).second) << "stored twice: " << key;
    EXPECT_EQ(brotli_window_bits(blob), 22) << key;
    auto file = files.find(std::string(key));
    ASSERT_NE(file, files.end()) << "stored but not in the folder: " << key;
    // get() fails on a stream that ends early or is followed by more bytes.
    std::optional<Bytes> content = assets.get(key);
    ASSERT_TRUE(content.has_value()) << key;
    EXPECT_EQ(content->size(), file->second.size()) << key;
    EXPECT_TRUE(*content == file->second) << key;
  });
  EXPECT_EQ(stored_keys.size(), files.size());

  EXPECT_EQ(values_of({table.script_hashes.begin(), table.script_hashes.end()}), expected_script_hashes(files));
  for (const std::string& text : values_of({table.script_hashes.begin(), table.script_hashes.end()})) {
    EXPECT_EQ(text.size(), 53u) << text;
  }

  std::set<std::string> pages;
  for (const fw::PageHashes& page : table.page_hashes.entries) {
    pages.emplace(page.key);
    EXPECT_TRUE(page.hashes.empty()) << page.key;
  }
  std::set<std::string> html_keys;
  for (const auto& [key, bytes] : files) {
    if (ends_with(key, ".html")) html_keys.insert(key);
  }
  EXPECT_EQ(pages, html_keys);
}

}  // namespace kova_asset_test
