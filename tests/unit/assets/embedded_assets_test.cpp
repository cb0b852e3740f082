// The production table against the front end's build output it was made from.
#include <gtest/gtest.h>

#include "core/asset_serving.hpp"
#include "embedded_assets.hpp"
#include "table_checks.hpp"

namespace {

using namespace kova_asset_test;

// A build-supplied folder, the one the production table was generated from, read again here to
// compare against.
const std::filesystem::path kDist = KOVA_CLIENT_DIST;

// The same stored policy as the serving tests, so a served page's policy is this text followed by
// '; ' and script-src.
constexpr std::string_view kStoredCsp =
    "default-src 'self'; connect-src 'self' http://localhost:3001 https://api.anthropic.com; "
    "img-src 'self' data:; style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
    "font-src 'self' https://fonts.gstatic.com";

// Every key in the table must decompress to the bytes of the file with that path in the folder.
TEST(ProductionAssets, EveryBlobDecompressesToItsFile) { expect_table_matches_folder(kova_asset_table(), kDist); }

// The counts come from the folder on disk by extension, so this checks the shape of the build
// output the table is made from.
TEST(ProductionAssets, HoldsThePageItsStyleSheetAndScripts) {
  const std::map<std::string, Bytes> files = read_folder(kDist);
  std::size_t scripts = 0, sheets = 0;
  for (const auto& [key, bytes] : files) {
    scripts += ends_with(key, ".js");
    sheets += ends_with(key, ".css");
  }
  EXPECT_TRUE(files.contains("/index.html"));
  EXPECT_EQ(sheets, 1u);
  // The main module and the three desktop modules at least.
  EXPECT_GE(scripts, 4u);
}

// Production pages carry no hashes of their own. The known page, an unknown key and a different
// letter case all yield just the script hashes.
TEST(ProductionAssets, PageHashesAreJustTheScriptHashes) {
  const fw::EmbeddedAssets assets(kova_asset_table());
  const std::vector<std::string> scripts = expected_script_hashes(read_folder(kDist));
  EXPECT_EQ(values_of(assets.csp_hashes("/index.html")), scripts);
  EXPECT_EQ(values_of(assets.csp_hashes("/no-such-page.html")), scripts);
  EXPECT_EQ(values_of(assets.csp_hashes("/INDEX.HTML")), scripts);
}

// Expected script-src is 'self' followed by every script hash, in the order expected_script_hashes
// gives for the folder.
TEST(ProductionAssets, ServedPageCarriesEveryScriptHash) {
  const fw::EmbeddedAssets assets(kova_asset_table());
  const std::map<std::string, Bytes> files = read_folder(kDist);
  std::string script_src = "script-src 'self'";
  for (const std::string& hash : expected_script_hashes(files)) script_src += " " + hash;

  const fw::AssetServer server(assets, kStoredCsp);
  for (const char* path : {"/", "/index.html", "/day-book"}) {
    std::optional<fw::ServedAsset> page = server.serve(path);
    ASSERT_TRUE(page.has_value()) << path;
    EXPECT_TRUE(page->body == files.at("/index.html")) << path;
    EXPECT_EQ(page->csp, std::string(kStoredCsp) + "; " + script_src) << path;
  }
  // Every .js file in the folder is served byte for byte as text/javascript with no policy.
  for (const auto& [key, bytes] : files) {
    if (!ends_with(key, ".js")) continue;
    std::optional<fw::ServedAsset> script = server.serve(key);
    ASSERT_TRUE(script.has_value()) << key;
    EXPECT_TRUE(script->body == bytes) << key;
    EXPECT_EQ(script->mime_type, "text/javascript");
    EXPECT_FALSE(script->csp.has_value()) << key;
  }
}

}  // namespace
