/*
 * Tests how a request becomes a served asset. asset_key_for_path maps a request path to a table
 * key, and content_type_for picks a MIME type by extension. effective_csp merges hash sources into
 * a stored policy, and AssetServer ties these together over an AssetProvider. FakeAssets answers
 * from in-memory maps, so each test can set files, shared hashes and per-page hashes. A path that
 * finds no stored file, or does not decode, gets /index.html with its policy. Any other stored
 * file goes out with no policy.
 */
#include "core/asset_serving.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "asset_test_support.hpp"

namespace {

using kova_asset_test::Bytes;
using kova_asset_test::bytes_of;

// The policy the server starts from. Expected page policies are this text with script-src
// appended, and with style hashes added into style-src where a page has them.
constexpr std::string_view kStoredCsp =
    "default-src 'self'; connect-src 'self' http://localhost:3001 https://api.anthropic.com; "
    "img-src 'self' data:; style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
    "font-src 'self' https://fonts.gstatic.com";

// std::less<> lets each map's find take a string_view without building a std::string.
class FakeAssets final : public fw::AssetProvider {
 public:
  std::map<std::string, Bytes, std::less<>> files;
  std::vector<fw::CspHash> hashes;
  std::map<std::string, std::vector<fw::CspHash>, std::less<>> page_hashes;  // after `hashes`, as the table adds them
  std::set<std::string, std::less<>> unlisted;  // served, but left out of for_each

  // Returns a copy of the stored bytes as they are, or nullopt for an unknown key.
  std::optional<Bytes> get(std::string_view key) const override {
    auto it = files.find(key);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  // Visits in map order, which is the byte order of keys, and skips keys in unlisted.
  void for_each(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit) const override {
    for (const auto& [key, bytes] : files) {
      if (!unlisted.contains(key)) visit(key, bytes);
    }
  }
  // Shared hashes come first, then the page's own, the same order the embedded table gives.
  std::vector<fw::CspHash> csp_hashes(std::string_view page_key) const override {
    std::vector<fw::CspHash> all = hashes;
    if (auto it = page_hashes.find(page_key); it != page_hashes.end())
      all.insert(all.end(), it->second.begin(), it->second.end());
    return all;
  }
};

// A fresh server for each call, so these single-request tests share no state between requests.
std::optional<fw::ServedAsset> serve(const fw::AssetProvider& assets, std::string_view path) {
  return fw::AssetServer(assets, kStoredCsp).serve(path);
}

class ServeAsset : public testing::Test {
 protected:
  void SetUp() override {
    // /assets/a b.js has a space in its key, so it can only be reached through %20 in a path.
    assets_.files = {
        {"/index.html", bytes_of("<!doctype html><div id=\"root\"></div>")},
        {"/assets/index-abc.js", bytes_of("console.log(1)")},
        {"/assets/index-abc.css", bytes_of("body{}")},
        {"/assets/a b.js", bytes_of("spaced")},
    };
    assets_.hashes = {{fw::CspHash::Kind::Script, "'sha256-AAA='"}, {fw::CspHash::Kind::Script, "'sha256-BBB='"}};
  }
  FakeAssets assets_;
};

TEST_F(ServeAsset, PagePathsAndRoutesGetThePageWithItsPolicy) {
  // script-src holds 'self' and then the provider's hashes in their order.
  const std::string expected_csp = std::string(kStoredCsp) + "; script-src 'self' 'sha256-AAA=' 'sha256-BBB='";
  // Each of these falls back to the page. The root and empty paths, routes and a missing script
  // find no stored file. Query and fragment are stripped first, and %69 decodes to 'i'. Parent
  // segments, a bad hex escape, an encoded NUL and a cut-off escape are refused. The %2e%2e path
  // is refused even though it would resolve to a real script.
  for (const char* path : {"/", "", "/index.html", "/day-book", "/p2/stock-movement", "/reports/gst/r1?fy=2024#top",
                           "/assets/missing.js", "/index.html?x=1", "/%69ndex.html", "/assets/../index.html",
                           "/assets/%2e%2e/assets/index-abc.js", "/bad%zzescape", "/nul%00.js", "/trailing%2"}) {
    std::optional<fw::ServedAsset> served = serve(assets_, path);
    ASSERT_TRUE(served.has_value()) << path;
    EXPECT_EQ(served->body, assets_.files["/index.html"]) << path;
    EXPECT_EQ(served->mime_type, "text/html") << path;
    EXPECT_EQ(served->csp, expected_csp) << path;
  }
}

TEST_F(ServeAsset, OtherAssetsGoOutWithoutPolicy) {
  struct Case {
    const char* path;
    const char* key;
    const char* type;
  };
  // Query and fragment are stripped before the lookup and %20 decodes to a space. The type comes
  // from the key's extension, and these carry no policy.
  const Case cases[] = {
      {"/assets/index-abc.js", "/assets/index-abc.js", "text/javascript"},
      {"/assets/index-abc.js?v=2", "/assets/index-abc.js", "text/javascript"},
      {"/assets/index-abc.css#x", "/assets/index-abc.css", "text/css"},
      {"/assets/a%20b.js", "/assets/a b.js", "text/javascript"},
  };
  for (const Case& c : cases) {
    std::optional<fw::ServedAsset> served = serve(assets_, c.path);
    ASSERT_TRUE(served.has_value()) << c.path;
    EXPECT_EQ(served->body, assets_.files[c.key]) << c.path;
    EXPECT_EQ(served->mime_type, c.type) << c.path;
    EXPECT_FALSE(served->csp.has_value()) << c.path;
  }
}

// With no /index.html there is nothing to fall back to, yet a direct hit on another file is still
// served.
TEST_F(ServeAsset, NothingWhenEvenThePageIsMissing) {
  assets_.files.erase("/index.html");
  EXPECT_FALSE(serve(assets_, "/").has_value());
  EXPECT_FALSE(serve(assets_, "/day-book").has_value());
  EXPECT_TRUE(serve(assets_, "/assets/index-abc.js").has_value());
}

// One server answers for the whole run: each page keeps its own policy, with
// its own hashes, however the requests for the pages interleave, and a page
// the provider's listing lacks still gets its policy.
TEST_F(ServeAsset, EachPageKeepsItsOwnPolicyAcrossRequests) {
  // /help.HTM counts as a page by its extension in any letter case. It gets its policy even though
  // for_each never lists it.
  assets_.files["/admin/index.html"] = bytes_of("<!doctype html><p>admin</p>");
  assets_.files["/help.HTM"] = bytes_of("<!doctype html><p>help</p>");
  assets_.page_hashes["/admin/index.html"] = {{fw::CspHash::Kind::Script, "'sha256-ADM='"},
                                              {fw::CspHash::Kind::Style, "'sha256-STY='"}};
  assets_.page_hashes["/help.HTM"] = {{fw::CspHash::Kind::Script, "'sha256-HLP='"}};
  assets_.unlisted = {"/help.HTM"};
  const std::string base_scripts = "script-src 'self' 'sha256-AAA=' 'sha256-BBB='";
  const std::string page = std::string(kStoredCsp) + "; " + base_scripts;
  // The admin page's style hash lands inside style-src, before font-src, while its script hash
  // goes after the shared script hashes.
  const std::string admin =
      "default-src 'self'; connect-src 'self' http://localhost:3001 https://api.anthropic.com; "
      "img-src 'self' data:; style-src 'self' 'unsafe-inline' https://fonts.googleapis.com 'sha256-STY='; "
      "font-src 'self' https://fonts.gstatic.com; " + base_scripts + " 'sha256-ADM='";
  // Help has no style hashes, so it is the shared page policy with its one script hash appended.
  const std::string help = page + " 'sha256-HLP='";

  struct Case {
    const char* path;
    const char* key;
    const std::string* csp;
  };
  // Pages interleave and /help.HTM appears twice. The whole list runs twice on one server, so
  // whatever the server keeps between requests must not carry one page's policy into another.
  const Case cases[] = {
      {"/admin/index.html", "/admin/index.html", &admin}, {"/", "/index.html", &page},
      {"/admin/index.html?tab=2", "/admin/index.html", &admin}, {"/help.HTM", "/help.HTM", &help},
      {"/day-book", "/index.html", &page}, {"/assets/index-abc.js", "/assets/index-abc.js", nullptr},
      {"/admin/%69ndex.html", "/admin/index.html", &admin}, {"/help.HTM", "/help.HTM", &help},
      {"/index.html", "/index.html", &page},
  };
  const fw::AssetServer server(assets_, kStoredCsp);
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      std::optional<fw::ServedAsset> served = server.serve(c.path);
      ASSERT_TRUE(served.has_value()) << c.path;
      EXPECT_EQ(served->body, assets_.files[c.key]) << c.path;
      if (c.csp) EXPECT_EQ(served->csp, *c.csp) << c.path;
      else EXPECT_FALSE(served->csp.has_value()) << c.path;
    }
  }
}

TEST(AssetKeyForPath, DecodesAndRefusesParentSegments) {
  struct Case {
    const char* path;
    std::optional<std::string> key;
  };
  // A leading slash is added, and '?' or '#' ends the path before escapes decode. A segment that
  // decodes to '..' is refused, even when an encoded slash forms it (/a/..%2fb becomes /a/../b).
  // '...' and '..b' stay ordinary names. A lone '%', a one-digit escape, a non-hex escape and %00
  // all give nullopt.
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/?q=1", "/index.html"},
      {"index.html", "/index.html"},
      {"/assets/x.js?v=1#f", "/assets/x.js"},
      {"/a%2Fb", "/a/b"},
      {"/%C3%BC.css", "/\xC3\xBC.css"},
      {"/..", std::nullopt},
      {"/a/../b", std::nullopt},
      {"/a/%2E%2E/b", std::nullopt},
      {"/a/..%2fb", std::nullopt},
      {"/a/...", "/a/..."},
      {"/a/..b", "/a/..b"},
      {"/%", std::nullopt},
      {"/%4", std::nullopt},
      {"/%g0", std::nullopt},
      {"/%00", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(fw::asset_key_for_path(c.path), c.key) << c.path;
}

TEST(EffectivePolicy, AddsScriptSourcesAndKeepsEveryOtherDirective) {
  const std::vector<fw::CspHash> scripts = {{fw::CspHash::Kind::Script, "'sha256-A='"},
                                            {fw::CspHash::Kind::Script, "'sha256-B='"}};
  // The new script-src goes last, and every stored directive keeps its text and order.
  EXPECT_EQ(fw::effective_csp(kStoredCsp, scripts),
            "default-src 'self'; connect-src 'self' http://localhost:3001 https://api.anthropic.com; "
            "img-src 'self' data:; style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
            "font-src 'self' https://fonts.gstatic.com; script-src 'self' 'sha256-A=' 'sha256-B='");
  // A page without scripts still gets script-src, so scripts never fall back to default-src.
  EXPECT_EQ(fw::effective_csp("default-src 'self'", {}), "default-src 'self'; script-src 'self'");
  // An empty stored policy yields script-src alone, with no leading separator.
  EXPECT_EQ(fw::effective_csp("", scripts), "script-src 'self' 'sha256-A=' 'sha256-B='");
}

TEST(EffectivePolicy, AppendsToAStoredScriptSrc) {
  const std::vector<fw::CspHash> scripts = {{fw::CspHash::Kind::Script, "'sha256-A='"}};
  // Directive names match in any case. The stored script-src keeps its spelling and sources and
  // gains the hash at its end without a second 'self'. A trailing ';' is dropped.
  EXPECT_EQ(fw::effective_csp("default-src 'none'; Script-Src 'self' https://cdn.example; img-src data:;", scripts),
            "default-src 'none'; Script-Src 'self' https://cdn.example 'sha256-A='; img-src data:");
  // Whitespace around directives is trimmed and empty directives between semicolons are dropped. A
  // hash the directive already lists is not added again, and no 'self' is added to an existing
  // script-src.
  EXPECT_EQ(fw::effective_csp(" script-src 'sha256-A=' ;  ; img-src 'self' ", scripts),
            "script-src 'sha256-A='; img-src 'self'");
}

TEST(EffectivePolicy, StyleHashesGoToStyleSrc) {
  const std::vector<fw::CspHash> hashes = {{fw::CspHash::Kind::Style, "'sha256-S='"},
                                           {fw::CspHash::Kind::Script, "'sha256-A='"}};
  // A style hash joins the existing style-src. A script hash still makes a new script-src that
  // starts with 'self'.
  EXPECT_EQ(fw::effective_csp("style-src 'self'", hashes), "style-src 'self' 'sha256-S='; script-src 'self' 'sha256-A='");
}

TEST(ContentType, ByExtension) {
  struct Case {
    const char* key;
    const char* type;
  };
  // Extensions match in any case and come only from the last dot of the last segment. .js.map and
  // a file under a .js folder fall to application/octet-stream, while a file named just .js is a
  // script.
  const Case cases[] = {
      {"/index.html", "text/html"},       {"/INDEX.HTM", "text/html"},
      {"/a.js", "text/javascript"},       {"/a.mjs", "text/javascript"},
      {"/a.css", "text/css"},             {"/a.json", "application/json"},
      {"/a.svg", "image/svg+xml"},        {"/a.png", "image/png"},
      {"/a.jpg", "image/jpeg"},           {"/a.JPEG", "image/jpeg"},
      {"/a.gif", "image/gif"},            {"/a.webp", "image/webp"},
      {"/favicon.ico", "image/x-icon"},   {"/f.woff", "font/woff"},
      {"/f.woff2", "font/woff2"},         {"/f.ttf", "font/ttf"},
      {"/m.wasm", "application/wasm"},    {"/robots.txt", "text/plain"},
      {"/a.js.map", "application/octet-stream"},
      {"/LICENSE", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
      {"/.js", "text/javascript"},
  };
  for (const Case& c : cases) EXPECT_EQ(fw::content_type_for(c.key), c.type) << c.key;
}

}  // namespace
