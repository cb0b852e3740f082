// The files of a front end's build output, read into memory under their keys.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace kova_asset_gen {

struct AssetFile {
  std::string key;  // "/" followed by the path inside the folder, "/" between names
  std::vector<std::uint8_t> bytes;
};

// Every regular file below `root`, in ascending key order.
fw::Result<std::vector<AssetFile>> read_asset_files(const std::filesystem::path& root);

}  // namespace kova_asset_gen
