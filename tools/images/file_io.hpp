// Whole-file reads and writes for the generator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace kova_images {

fw::Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path);

// Writes beside the target and renames over it, so a failed run never leaves
// a half-written source for the next build to pick up.
fw::Result<void> replace_file(const std::filesystem::path& path, std::string_view contents);

}  // namespace kova_images
