// Build side of the perfect-hash maps (framework/core/phf.hpp): picks a seed
// and displacements under which every key has a slot of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/phf.hpp"
#include "core/result.hpp"

namespace kova_asset_gen {

struct PhfLayout {
  std::uint64_t seed = 0;
  std::vector<fw::phf::Displacement> displacements;
  std::vector<std::size_t> slots;  // slots[i]: index into the keys of the entry stored at slot i
};

// Deterministic: the same keys always give the same layout. Keys must be unique.
fw::Result<PhfLayout> build_phf(const std::vector<std::string>& keys);

}  // namespace kova_asset_gen
