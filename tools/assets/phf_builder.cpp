/*
 * Searches for a minimal perfect-hash layout with one slot per key. For a given seed, the keys are
 * hashed into buckets of about five. Each bucket, fullest first, takes the first displacement pair
 * that sends all of its keys to distinct free slots. If any bucket cannot be placed, the next seed
 * in a fixed mix64 sequence is tried, up to kSeedAttempts times.
 */
#include "phf_builder.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_set>

namespace kova_asset_gen {
namespace {

// Keys per bucket on average: few enough that displacements are found quickly.
constexpr std::size_t kBucketLoad = 5;
constexpr int kSeedAttempts = 1000;

struct Bucket {
  std::size_t index;
  std::vector<std::size_t> keys;
};

std::optional<PhfLayout> try_seed(const std::vector<std::string>& keys, std::uint64_t seed) {
  const std::size_t n = keys.size();
  // This rounds up: 12 keys give 3 buckets and 5 keys give 1.
  const std::size_t bucket_count = (n + kBucketLoad - 1) / kBucketLoad;

  std::vector<fw::phf::KeyHashes> hashes;
  hashes.reserve(n);
  std::vector<Bucket> buckets(bucket_count);
  // The original bucket number is kept because the sort reorders the vector, and displacements are
  // stored by that number.
  for (std::size_t b = 0; b < bucket_count; ++b) buckets[b].index = b;
  for (std::size_t k = 0; k < n; ++k) {
    hashes.push_back(fw::phf::key_hashes(keys[k], seed));
    buckets[hashes.back().bucket % bucket_count].keys.push_back(k);
  }
  // The fullest buckets go first, while most slots are still free.
  std::stable_sort(buckets.begin(), buckets.end(),
                   [](const Bucket& a, const Bucket& b) { return a.keys.size() > b.keys.size(); });

  PhfLayout layout;
  layout.seed = seed;
  layout.displacements.assign(bucket_count, {0, 0});
  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  // kFree is the largest size_t, which no key index below n can equal.
  layout.slots.assign(n, kFree);

  std::vector<std::size_t> tried(n);
  for (const Bucket& bucket : buckets) {
    // Empty buckets keep the displacement {0, 0}.
    if (bucket.keys.empty()) continue;
    bool placed = false;
    // There are up to n×n pairs per bucket, tried in a fixed order, so the first fit is the same
    // on every run.
    for (std::uint32_t d0 = 0; d0 < n && !placed; ++d0) {
      for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
        const fw::phf::Displacement d{d0, d1};
        std::size_t count = 0;
        for (std::size_t k : bucket.keys) {
          const std::size_t slot = fw::phf::slot_of(hashes[k], d, n);
          // A pair fails if an earlier bucket holds the slot or if another key of this bucket
          // already chose it.
          if (layout.slots[slot] != kFree || std::find(tried.begin(), tried.begin() + count, slot) !=
                                                 tried.begin() + count) {
            break;
          }
          tried[count++] = slot;
        }
        // Slots are written only once the whole bucket fits, so a rejected pair leaves the layout
        // unchanged.
        if (count != bucket.keys.size()) continue;
        // tried[i] belongs to bucket.keys[i], because both were filled in the same order.
        for (std::size_t i = 0; i < count; ++i) layout.slots[tried[i]] = bucket.keys[i];
        layout.displacements[bucket.index] = d;
        placed = true;
      }
    }
    // One bucket that cannot be placed discards the whole seed.
    if (!placed) return std::nullopt;
  }
  return layout;
}

}  // namespace

fw::Result<PhfLayout> build_phf(const std::vector<std::string>& keys) {
  // Equal keys would hash to the same slot under every displacement, so they are rejected here
  // rather than after every seed fails.
  if (std::unordered_set<std::string>(keys.begin(), keys.end()).size() != keys.size()) {
    return fw::make_error("duplicate keys in a perfect-hash map");
  }
  // With no keys the result has seed 0 and empty vectors, and try_seed never takes a modulo by
  // zero buckets.
  if (keys.empty()) return PhfLayout{};
  // Seeds follow a fixed sequence so that builds are reproducible.
  std::uint64_t seed = 0x6b6f76615f617373ULL;
  for (int attempt = 0; attempt < kSeedAttempts; ++attempt) {
    if (std::optional<PhfLayout> layout = try_seed(keys, seed)) return std::move(*layout);
    seed = fw::phf::mix64(seed + 0x9e3779b97f4a7c15ULL);
  }
  return fw::make_error("no perfect-hash layout found for " + std::to_string(keys.size()) + " keys");
}

}  // namespace kova_asset_gen
