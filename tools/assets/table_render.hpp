// The C++ source of a generated asset table: constants in read-only data and
// the function kova_asset_table() that points an AssetTable at them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "table_plan.hpp"

namespace kova_asset_gen {

// Adjacent string literals for `bytes`, each line indented; embedded NULs and
// every other byte survive exactly.
std::string string_literal_lines(std::span<const std::uint8_t> bytes, std::string_view indent);

std::string render_asset_table(const AssetTablePlan& plan, std::string_view source_label);

}  // namespace kova_asset_gen
