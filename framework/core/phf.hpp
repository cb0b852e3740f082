// Lookup side of the build-time perfect-hash maps. The generator picks a seed
// and one displacement pair per bucket so that every key lands in its own
// slot; a lookup is one hash, one bucket, one slot and one key comparison,
// whatever the number of entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fw::phf {

struct Displacement {
  std::uint32_t d0;
  std::uint32_t d1;
};

// The three 32-bit values a key contributes: its bucket and its two slot terms.
struct KeyHashes {
  std::uint32_t bucket;
  std::uint32_t f1;
  std::uint32_t f2;
};

constexpr std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

constexpr std::uint64_t hash64(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ mix64(seed);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return mix64(h ^ key.size());
}

constexpr KeyHashes key_hashes(std::string_view key, std::uint64_t seed) {
  const std::uint64_t h = hash64(key, seed);
  const std::uint64_t h2 = mix64(h + 0x9e3779b97f4a7c15ULL);
  return {static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h),
          static_cast<std::uint32_t>(h2)};
}

// Arithmetic wraps at 32 bits on purpose: the generator computes the same.
constexpr std::size_t slot_of(const KeyHashes& h, const Displacement& d, std::size_t slots) {
  const std::uint32_t mixed = d.d0 * h.f1 + d.d1 + h.f2;
  return mixed % slots;
}

// Entry is any record with a `key` member convertible to std::string_view.
template <class Entry>
struct Map {
  std::uint64_t seed = 0;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;

  constexpr const Entry* find(std::string_view key) const {
    if (entries.empty() || displacements.empty()) return nullptr;
    const KeyHashes h = key_hashes(key, seed);
    const Displacement& d = displacements[h.bucket % displacements.size()];
    const Entry& candidate = entries[slot_of(h, d, entries.size())];
    return std::string_view(candidate.key) == key ? &candidate : nullptr;
  }
};

}  // namespace fw::phf
