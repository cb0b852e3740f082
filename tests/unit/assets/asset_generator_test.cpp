/*
 * Tests the asset generator step by step: brotli compression of blobs, the quoted 'sha256-…'
 * source strings, reading a folder into sorted slash-path keys, and planning the table. The plan
 * test closes the loop. It rebuilds a perfect-hash map from the plan's seed, displacements and
 * assets, looks up every input key and decompresses its blob. That shows generation and the
 * runtime lookup agree on where each key sits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "asset_files.hpp"
#include "asset_test_support.hpp"
#include "compress.hpp"
#include "core/assets.hpp"
#include "csp_digest.hpp"
#include "table_plan.hpp"
#include "support/temp_folder.hpp"
#include "table_render.hpp"

namespace {

using kova_asset_test::Bytes;
using kova_asset_test::bytes_of;

// Fills size bytes from a Mersenne Twister seeded with seed, keeping the low byte of each draw. A
// fixed seed gives the same bytes on every run, and such data barely compresses.
Bytes random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
  return bytes;
}

// Covers empty, one-byte, highly repetitive, incompressible and larger-than-window inputs. Even
// the tiny streams must declare 22 window bits (a 4 MiB window), not a smaller window sized to the
// input, so 5 << 20 bytes spans more than one window.
TEST(BrotliCompress, EveryStreamHasA22BitWindowAndRoundTrips) {
  const std::vector<Bytes> inputs = {
      {},
      bytes_of("x"),
      bytes_of(std::string(100000, 'a')),
      random_bytes(70000, 1),
      random_bytes(5 << 20, 2),  // larger than the window itself
  };
  for (const Bytes& input : inputs) {
    fw::Result<Bytes> blob = kova_asset_gen::brotli_compress(input);
    ASSERT_TRUE(blob.ok());
    EXPECT_EQ(kova_asset_test::brotli_window_bits(*blob), 22) << "input of " << input.size() << " bytes";
    // The round trip goes through the runtime decoder, so the generator's streams must be readable
    // by what serves them.
    std::optional<Bytes> back = fw::decompress_brotli(*blob);
    ASSERT_TRUE(back.has_value()) << "input of " << input.size() << " bytes";
    EXPECT_TRUE(*back == input) << "input of " << input.size() << " bytes";
  }
}

TEST(ScriptHashSource, IsSha256InPaddedBase64WithinQuotes) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"", "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"},
      {"abc", "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='"},
      {"alert('Hello, world.');", "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='"},
  };
  for (const Case& c : cases) {
    const std::string source = kova_asset_gen::sha256_source(bytes_of(c.input));
    EXPECT_EQ(source, c.expected) << c.input;
    // A 32-byte digest is 44 padded base64 characters. With the 8 characters of the opening quote
    // and 'sha256-' plus the 1 closing quote, that makes 53, whatever the input's length.
    EXPECT_EQ(source.size(), 53u);
  }
}

// Each file's content is its own relative name, so a key can be matched to the bytes read for it.
TEST(AssetFiles, KeysAreSlashPathsInAscendingOrder) {
  const kova_test::TempFolder folder("kova-asset-files");
  const std::filesystem::path& root = folder.path();
  std::filesystem::create_directories(root / "assets" / "deep");
  for (const char* name : {"index.html", "assets/b.js", "assets/deep/a.css", "B.txt"}) {
    std::ofstream(root / name) << name;
  }

  fw::Result<std::vector<kova_asset_gen::AssetFile>> files = kova_asset_gen::read_asset_files(root);
  ASSERT_TRUE(files.ok());
  std::vector<std::string> keys;
  for (const auto& file : *files) keys.push_back(file.key);
  // Ascending byte order puts uppercase 'B' before any lowercase letter, so /B.txt comes first.
  // Every key starts with '/' and uses '/' between folders however deep the file sits.
  EXPECT_EQ(keys, (std::vector<std::string>{"/B.txt", "/assets/b.js", "/assets/deep/a.css", "/index.html"}));
  // Index 2 in that sorted order is /assets/deep/a.css, whose content is the name it was written
  // with.
  EXPECT_EQ((*files)[2].bytes, bytes_of("assets/deep/a.css"));

  // A root that does not exist is an error, not an empty list.
  EXPECT_FALSE(kova_asset_gen::read_asset_files(root / "missing").ok());
}

TEST(AssetTablePlan, HashesEveryScriptInKeyOrderAndMapsEveryPage) {
  // Only .js files are hashed here, not .mjs, .json or .js.map, and only the two .html files
  // become pages.
  const std::vector<kova_asset_gen::AssetFile> files = {
      {"/Z.js", bytes_of("z")},         {"/a.js", bytes_of("a")},
      {"/a.json", bytes_of("{}")},      {"/about.html", bytes_of("<p>")},
      {"/b.mjs", bytes_of("m")},        {"/index.html", bytes_of("<!doctype html>")},
      {"/sub/c.js", bytes_of("c")},     {"/x.js.map", bytes_of("{}")},
  };
  fw::Result<kova_asset_gen::AssetTablePlan> plan = kova_asset_gen::plan_asset_table(files);
  ASSERT_TRUE(plan.ok());

  // Script hashes follow the byte order of the keys: /Z.js, then /a.js, then /sub/c.js, so the
  // digests of z, a and c in that order.
  EXPECT_EQ(plan->script_hashes,
            (std::vector<std::string>{kova_asset_gen::sha256_source(bytes_of("z")),
                                      kova_asset_gen::sha256_source(bytes_of("a")),
                                      kova_asset_gen::sha256_source(bytes_of("c"))}));

  // Only which pages are listed is checked, not their order, so the list is sorted before
  // comparing.
  std::vector<std::string> pages = plan->pages;
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(pages, (std::vector<std::string>{"/about.html", "/index.html"}));

  // The entries sit in the slots the lookup computes, each with its own blob.
  ASSERT_EQ(plan->assets.size(), files.size());
  std::vector<fw::AssetEntry> entries;
  for (const auto& asset : plan->assets) entries.push_back({asset.key, asset.blob});
  // The runtime map is rebuilt from the plan alone; find must land every input key on its own
  // entry, whose blob decodes to that file's bytes.
  const fw::phf::Map<fw::AssetEntry> map{plan->asset_seed, plan->asset_displacements, entries};
  for (const auto& file : files) {
    const fw::AssetEntry* entry = map.find(file.key);
    ASSERT_NE(entry, nullptr) << file.key;
    EXPECT_EQ(fw::decompress_brotli(entry->blob), file.bytes) << file.key;
  }
}

}  // namespace
