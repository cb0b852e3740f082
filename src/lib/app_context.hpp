// The compiled-in application context (generated from config/ at build time).
#pragma once

#include "core/assets.hpp"
#include "core/context.hpp"

namespace kova_lib {

// Builds the whole context from constants and the embedded asset table. Reads
// nothing at run time and has no side effect.
fw::Context build_app_context(fw::AssetTable assets);

}  // namespace kova_lib

// The asset table the executable embeds (production or test front end).
fw::AssetTable kova_asset_table();
