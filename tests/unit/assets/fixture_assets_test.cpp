// A table generated from a small fixture folder with the awkward cases the
// front end rarely has: an empty file, nested pages, a non-ASCII file name,
// keys whose byte order differs from their case-blind order.
#include <gtest/gtest.h>

#include "embedded_assets.hpp"
#include "table_checks.hpp"

namespace {

using namespace kova_asset_test;

const std::filesystem::path kFixture = KOVA_ASSET_FIXTURE_DIR;

TEST(FixtureAssets, EveryBlobDecompressesToItsFile) { expect_table_matches_folder(kova_asset_table(), kFixture); }

TEST(FixtureAssets, KeysAreExactPaths) {
  const fw::EmbeddedAssets assets(kova_asset_table());
  std::set<std::string> keys;
  assets.for_each([&](std::string_view key, std::span<const std::uint8_t>) { keys.emplace(key); });
  EXPECT_EQ(keys, (std::set<std::string>{"/Upper.js", "/about/index.html", "/app.js", "/empty.txt", "/index.html",
                                         "/lib/a.js", "/lib/z.js", "/module.mjs", "/repeat.txt",
                                         "/space name \xC3\xBC.css"}));
  EXPECT_EQ(assets.get("/empty.txt"), Bytes{});
  EXPECT_FALSE(assets.get("/upper.js").has_value());
  EXPECT_FALSE(assets.get("/lib").has_value());
  EXPECT_FALSE(assets.get("/lib/").has_value());
}

TEST(FixtureAssets, ScriptHashesFollowByteOrderOfKeys) {
  const std::map<std::string, Bytes> files = read_folder(kFixture);
  const fw::AssetTable table = kova_asset_table();
  const std::vector<std::string> hashes = values_of({table.script_hashes.begin(), table.script_hashes.end()});
  // "/Upper.js" sorts before "/app.js"; ".mjs" is not hashed.
  EXPECT_EQ(hashes, (std::vector<std::string>{
                        kova_asset_gen::sha256_source(files.at("/Upper.js")),
                        kova_asset_gen::sha256_source(files.at("/app.js")),
                        kova_asset_gen::sha256_source(files.at("/lib/a.js")),
                        kova_asset_gen::sha256_source(files.at("/lib/z.js")),
                    }));
  const fw::EmbeddedAssets assets(table);
  EXPECT_EQ(values_of(assets.csp_hashes("/about/index.html")), hashes);
}

}  // namespace
