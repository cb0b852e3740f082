/*
 * Tests fw::EmbeddedAssets on a table assembled at test time. get finds a blob through the
 * perfect-hash lookup and decompresses it. for_each hands out the stored, still compressed blobs.
 * csp_hashes puts the table-wide script hashes before a page's own. The fixture stores good,
 * empty, truncated, trailing-byte, non-brotli and zero-length blobs, so lookups of broken data can
 * be checked. A final test feeds the decoder streams around and past the brotli window.
 */
#include "core/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "asset_test_support.hpp"
#include "compress.hpp"
#include "phf_builder.hpp"

namespace {

using kova_asset_test::Bytes;
using kova_asset_test::bytes_of;

// A failed compression marks the test failed through EXPECT_TRUE but still returns an empty
// vector, so the fixture can go on building its table.
Bytes compressed(const Bytes& input) {
  fw::Result<Bytes> blob = kova_asset_gen::brotli_compress(input);
  EXPECT_TRUE(blob.ok());
  return blob.ok() ? *blob : Bytes{};
}

// 20000 lines cycling through only 13 row numbers compress to far less than their size. The first
// get test relies on the ratio being more than 8.
Bytes repetitive_text() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "row " + std::to_string(i % 13) + " of the day book\n";
  return bytes_of(text);
}

// A table built at test time, laid out by the same perfect-hash builder as the
// generated ones.
class HandBuiltTable : public testing::Test {
 protected:
  // truncated keeps the first half of the good stream, and trailing adds one zero byte after its
  // end. get must refuse both, although each starts as a valid stream.
  void SetUp() override {
    good_ = repetitive_text();
    const Bytes good_blob = compressed(good_);
    Bytes truncated = good_blob;
    truncated.resize(truncated.size() / 2);
    Bytes trailing = good_blob;
    trailing.push_back(0x00);

    add("/index.html", compressed(bytes_of("<!doctype html>")));
    add("/day-book.txt", good_blob);
    add("/empty.txt", compressed({}));
    add("/truncated.txt", truncated);
    add("/trailing.txt", trailing);
    add("/garbage.bin", bytes_of("this is not a brotli stream at all"));
    add("/no-bytes.bin", {});

    // build_phf returns slots as indices into this key list, which is stored_ in the order added.
    // Filling entries_ in slot order puts each key where the lookup will hash it.
    std::vector<std::string> keys;
    for (const auto& [key, blob] : stored_) keys.push_back(key);
    fw::Result<kova_asset_gen::PhfLayout> layout = kova_asset_gen::build_phf(keys);
    ASSERT_TRUE(layout.ok());
    asset_layout_ = *layout;
    for (std::size_t index : asset_layout_.slots) entries_.push_back({stored_[index].first, stored_[index].second});

    // The pages get their own map. Only /extra.html carries hashes of its own. The span does not
    // own them, so extra_hashes_ must live as long as pages_ is used.
    fw::Result<kova_asset_gen::PhfLayout> pages = kova_asset_gen::build_phf(page_keys_);
    ASSERT_TRUE(pages.ok());
    page_layout_ = *pages;
    for (std::size_t index : page_layout_.slots) {
      pages_.push_back({page_keys_[index], page_keys_[index] == "/extra.html"
                                               ? std::span<const fw::CspHash>(extra_hashes_)
                                               : std::span<const fw::CspHash>{}});
    }
  }

  // Call only after SetUp, which fills both layouts, entries_ and pages_ that the table is built
  // from.
  fw::EmbeddedAssets provider() const {
    return fw::EmbeddedAssets(fw::AssetTable{{asset_layout_.seed, asset_layout_.displacements, entries_},
                                             script_hashes_,
                                             {page_layout_.seed, page_layout_.displacements, pages_}});
  }

  // Insertion order matters: the slot indices from build_phf refer to positions in stored_.
  void add(std::string key, Bytes blob) { stored_.emplace_back(std::move(key), std::move(blob)); }

  // The uncompressed text behind /day-book.txt, kept to compare get results against.
  Bytes good_;
  // Key and blob pairs in the order added, so index 1 is /day-book.txt.
  std::vector<std::pair<std::string, Bytes>> stored_;
  kova_asset_gen::PhfLayout asset_layout_;
  std::vector<fw::AssetEntry> entries_;

  // Table-wide script hashes, which csp_hashes puts first for every key.
  const std::vector<fw::CspHash> script_hashes_ = {{fw::CspHash::Kind::Script, "'sha256-one'"},
                                                   {fw::CspHash::Kind::Script, "'sha256-two'"}};
  const std::vector<fw::CspHash> extra_hashes_ = {{fw::CspHash::Kind::Style, "'sha256-style'"}};
  const std::vector<std::string> page_keys_ = {"/index.html", "/extra.html"};
  kova_asset_gen::PhfLayout page_layout_;
  std::vector<fw::PageHashes> pages_;
};

TEST_F(HandBuiltTable, GetDecompressesToTheOriginalBytes) {
  const fw::EmbeddedAssets assets = provider();
  // Far larger than its blob, so the buffer has to grow several times.
  ASSERT_GT(good_.size(), 8 * stored_[1].second.size());
  EXPECT_EQ(assets.get("/day-book.txt"), good_);
  EXPECT_EQ(assets.get("/index.html"), bytes_of("<!doctype html>"));
  // An encoded empty input is a valid stream and comes back as a present, empty vector.
  // /no-bytes.bin has zero stored bytes and is absent instead.
  EXPECT_EQ(assets.get("/empty.txt"), Bytes{});
}

TEST_F(HandBuiltTable, BrokenBlobsAndUnknownKeysAreAbsent) {
  const fw::EmbeddedAssets assets = provider();
  // Broken streams give no value, just as unknown keys do. Lookup is exact, so a different case, a
  // missing leading slash or the empty text also miss.
  for (const char* key : {"/truncated.txt", "/trailing.txt", "/garbage.bin", "/no-bytes.bin", "/missing.txt",
                          "/Index.html", "index.html", ""}) {
    EXPECT_FALSE(assets.get(key).has_value()) << key;
  }
}

// for_each goes in slot order, which is the order of entries_. Equal data pointers show the
// callback sees the stored bytes themselves, not a copy.
TEST_F(HandBuiltTable, ForEachVisitsStoredBlobsInStoredOrder) {
  const fw::EmbeddedAssets assets = provider();
  std::size_t visited = 0;
  assets.for_each([&](std::string_view key, std::span<const std::uint8_t> blob) {
    ASSERT_LT(visited, entries_.size());
    EXPECT_EQ(key, entries_[visited].key);
    // The stored bytes themselves, still compressed.
    EXPECT_EQ(blob.data(), entries_[visited].blob.data());
    EXPECT_EQ(blob.size(), entries_[visited].blob.size());
    ++visited;
  });
  EXPECT_EQ(visited, stored_.size());
}

TEST_F(HandBuiltTable, PageHashesAreTheScriptHashesThenThePagesOwn) {
  const fw::EmbeddedAssets assets = provider();
  auto values = [](const std::vector<fw::CspHash>& hashes) {
    std::vector<std::string> out;
    for (const auto& h : hashes) out.emplace_back(h.value);
    return out;
  };
  const std::vector<std::string> scripts = {"'sha256-one'", "'sha256-two'"};
  EXPECT_EQ(values(assets.csp_hashes("/index.html")), scripts);
  // A key with no page entry still gets the script hashes.
  EXPECT_EQ(values(assets.csp_hashes("/not-a-page.html")), scripts);
  // The page's own hashes follow the script hashes and keep their kind, here Style.
  const std::vector<fw::CspHash> extra = assets.csp_hashes("/extra.html");
  EXPECT_EQ(values(extra), (std::vector<std::string>{"'sha256-one'", "'sha256-two'", "'sha256-style'"}));
  ASSERT_EQ(extra.size(), 3u);
  EXPECT_EQ(extra[2].kind, fw::CspHash::Kind::Style);
}

// Eight threads each decode the large blob 20 times through one const provider. Each thread counts
// into its own slot, so the counters need no locking.
TEST_F(HandBuiltTable, ConcurrentGetsAllSeeTheSameBytes) {
  const fw::EmbeddedAssets assets = provider();
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        if (assets.get("/day-book.txt") != good_) ++mismatches[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

// A quick encoder setting: these streams only need the table's window, and
// the table's quality would take seconds on several MiB.
Bytes quickly_compressed(const Bytes& input) {
  // BrotliEncoderMaxCompressedSize bounds the output. size goes in as the capacity and comes back
  // as the bytes written, and the vector is shrunk to that. Quality 4 keeps encoding fast.
  Bytes out(BrotliEncoderMaxCompressedSize(input.size()));
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(4, kova_asset_gen::kBrotliWindowBits, BROTLI_MODE_GENERIC, input.size(),
                                    input.data(), &size, out.data()));
  out.resize(size);
  return out;
}

// Past the window the decoder hands its output over in pieces while it still
// decodes, and a stream that does not compress is stored almost as long as it
// decodes: every piece must land once, in order.
TEST(DecompressBrotli, StreamsAroundAndPastTheWindowComeBackWhole) {
  // The window length in bytes for the table's window bits.
  constexpr std::size_t kWindow = std::size_t{1} << kova_asset_gen::kBrotliWindowBits;
  std::mt19937 random(7);
  auto noise = [&](std::size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
  };
  // Lines with random voucher numbers compress well but do not repeat one pattern; the text is cut
  // to exactly size bytes.
  auto text = [&](std::size_t size) {
    std::string out;
    while (out.size() < size) out += "voucher " + std::to_string(random() % 100000) + " posted to the ledger;\n";
    out.resize(size);
    return bytes_of(out);
  };
  const struct {
    const char* name;
    Bytes input;
  } cases[] = {
      {"text of one window exactly", text(kWindow)},
      {"text past the window", text(kWindow + kWindow / 4 + 3)},
      {"noise past the window", noise(kWindow + 1000)},
      {"a little noise", noise(3000)},
  };
  for (const auto& c : cases) {
    const Bytes blob = quickly_compressed(c.input);
    EXPECT_EQ(fw::decompress_brotli(blob), c.input) << c.name;
    // Dropping the last byte leaves the stream incomplete, so decoding must give no value rather
    // than the partial output.
    const Bytes cut(blob.begin(), blob.end() - 1);
    EXPECT_FALSE(fw::decompress_brotli(cut).has_value()) << c.name;
  }
}

}  // namespace
