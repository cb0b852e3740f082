/*
 * Tests the perfect-hash map. build_phf lays keys out as a seed, displacement pairs and a slot
 * order, and fw::phf::Map looks keys up in entries placed in that order. The build helper copies
 * keys into entries by slot, so each test can check several things. find must land on the exact
 * key, and near misses must fail. The layout must be the same on every build, and duplicate keys
 * must be refused.
 */
#include "core/phf.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phf_builder.hpp"

namespace {

// Holds only the key, so a found entry can be compared with the key that was asked for.
struct Entry {
  std::string key;
};

struct BuiltMap {
  kova_asset_gen::PhfLayout layout;
  std::vector<Entry> entries;

  fw::phf::Map<Entry> map() const { return {layout.seed, layout.displacements, entries}; }
};

BuiltMap build(const std::vector<std::string>& keys) {
  fw::Result<kova_asset_gen::PhfLayout> layout = kova_asset_gen::build_phf(keys);
  EXPECT_TRUE(layout.ok()) << (layout.ok() ? "" : layout.error().message);
  // When the build fails the test is already marked failed. An empty layout is used instead, so no
  // entries are added.
  BuiltMap built{layout.ok() ? *layout : kova_asset_gen::PhfLayout{}, {}};
  // slots lists key indices in slot order, so entries[i] holds the key the lookup expects in slot
  // i.
  for (std::size_t index : built.layout.slots) built.entries.push_back({keys[index]});
  return built;
}

std::vector<std::string> numbered_keys(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
  return keys;
}

TEST(PerfectHashMap, EveryKeyIsFoundInItsOwnSlot) {
  // Sizes on and just past multiples of five check the rounding of displacement pairs. For
  // example, 6 keys give (6 + 4) / 5 = 2 pairs and 10 keys give 2.
  for (std::size_t count : {1u, 2u, 5u, 6u, 9u, 10u, 64u, 300u}) {
    const std::vector<std::string> keys = numbered_keys(count);
    const BuiltMap built = build(keys);
    ASSERT_EQ(built.entries.size(), count);
    // One displacement pair per five keys, rounded up.
    EXPECT_EQ(built.layout.displacements.size(), (count + 4) / 5);
    for (const std::string& key : keys) {
      const Entry* found = built.map().find(key);
      ASSERT_NE(found, nullptr) << key << " among " << count;
      EXPECT_EQ(found->key, key);
    }
  }
}

TEST(PerfectHashMap, MatchesOnlyTheExactKey) {
  // The near misses differ by case, one character, a trailing space or slash, a missing leading
  // slash, or are a different short key.
  const BuiltMap built = build({"/index.html", "/assets/index.js", "/a", ""});
  for (const char* absent : {"/INDEX.HTML", "/index.htm", "/index.html ", "index.html", "/index.html/",
                             "/assets/index.j", "/b", "/"}) {
    EXPECT_EQ(built.map().find(absent), nullptr) << absent;
  }
  // The empty text is a key like any other.
  ASSERT_NE(built.map().find(""), nullptr);
  EXPECT_EQ(built.map().find("")->key, "");
}

TEST(PerfectHashMap, EmptyMapFindsNothing) {
  // Zero keys give no displacement pairs, and find returns null for any key, including the empty
  // text.
  const BuiltMap built = build({});
  EXPECT_TRUE(built.layout.displacements.empty());
  EXPECT_EQ(built.map().find(""), nullptr);
  EXPECT_EQ(built.map().find("/index.html"), nullptr);
}

// Two builds from the same keys must agree on seed, slots and every d0 and d1, so a table
// generated from the same folder comes out the same.
TEST(PerfectHashMap, LayoutIsReproducible) {
  const std::vector<std::string> keys = numbered_keys(40);
  const BuiltMap first = build(keys);
  const BuiltMap second = build(keys);
  EXPECT_EQ(first.layout.seed, second.layout.seed);
  EXPECT_EQ(first.layout.slots, second.layout.slots);
  ASSERT_EQ(first.layout.displacements.size(), second.layout.displacements.size());
  for (std::size_t i = 0; i < first.layout.displacements.size(); ++i) {
    EXPECT_EQ(first.layout.displacements[i].d0, second.layout.displacements[i].d0);
    EXPECT_EQ(first.layout.displacements[i].d1, second.layout.displacements[i].d1);
  }
}

// Two equal keys cannot each have their own slot, so the build returns an error.
TEST(PerfectHashMap, DuplicateKeysAreRefused) {
  EXPECT_FALSE(kova_asset_gen::build_phf({"/a.js", "/b.js", "/a.js"}).ok());
}

}  // namespace
