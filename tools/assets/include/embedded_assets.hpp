// The asset table compiled into the program. Each kova_embed_assets() target
// defines this function for its own folder; a program links exactly one.
#pragma once

#include "core/assets.hpp"

fw::AssetTable kova_asset_table();
