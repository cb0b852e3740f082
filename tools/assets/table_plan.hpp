// What goes into a generated asset table: compressed blobs, script hashes and
// the layouts of its two perfect-hash maps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asset_files.hpp"
#include "core/phf.hpp"
#include "core/result.hpp"

namespace kova_asset_gen {

struct PlannedAsset {
  std::string key;
  std::size_t file_size = 0;
  std::vector<std::uint8_t> blob;
};

struct AssetTablePlan {
  std::uint64_t asset_seed = 0;
  std::vector<fw::phf::Displacement> asset_displacements;
  std::vector<PlannedAsset> assets;  // in slot order

  std::vector<std::string> script_hashes;  // one per ".js" key, ascending by key

  std::uint64_t page_seed = 0;
  std::vector<fw::phf::Displacement> page_displacements;
  std::vector<std::string> pages;  // ".html" keys in slot order; none adds hashes of its own
};

fw::Result<AssetTablePlan> plan_asset_table(const std::vector<AssetFile>& files);

}  // namespace kova_asset_gen
