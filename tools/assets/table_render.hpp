// The C++ source of a generated asset table: constants in read-only data and
// the function kova_asset_table() that points an AssetTable at them.
#pragma once

#include <string>
#include <string_view>

#include "table_plan.hpp"

namespace kova_asset_gen {

std::string render_asset_table(const AssetTablePlan& plan, std::string_view source_label);

}  // namespace kova_asset_gen
