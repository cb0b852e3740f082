/*
 * Builds the plan for the table from files sorted by key. Each file is compressed, each ".js" file
 * gets its SHA-256 source, and each ".html" key is collected. One perfect-hash layout is then
 * built over all keys and one over the pages, and both lists are reordered into slot order. A
 * compression failure is reported with the key in front.
 */
#include "table_plan.hpp"

#include <string_view>

#include "compress.hpp"
#include "csp_digest.hpp"
#include "phf_builder.hpp"

namespace kova_asset_gen {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

fw::Result<AssetTablePlan> plan_asset_table(const std::vector<AssetFile>& files) {
  AssetTablePlan plan;
  std::vector<std::string> keys;
  std::vector<PlannedAsset> assets;
  std::vector<std::string> pages;
  for (const AssetFile& file : files) {  // files come in ascending key order
    fw::Result<std::vector<std::uint8_t>> blob = brotli_compress(file.bytes);
    if (!blob) return fw::make_error(file.key + ": " + blob.error().message);
    keys.push_back(file.key);
    assets.push_back({file.key, file.bytes.size(), std::move(*blob)});
    // The hash covers the uncompressed bytes. Because the files arrive sorted, script_hashes is
    // sorted by key. The suffix match is case-sensitive.
    if (ends_with(file.key, ".js")) plan.script_hashes.push_back(sha256_source(file.bytes));
    if (ends_with(file.key, ".html")) pages.push_back(file.key);
  }

  fw::Result<PhfLayout> asset_layout = build_phf(keys);
  if (!asset_layout) return asset_layout.take_error();
  plan.asset_seed = asset_layout->seed;
  plan.asset_displacements = asset_layout->displacements;
  // keys and assets run in parallel, and each index appears exactly once in slots, so each asset
  // is moved once into its slot position.
  for (std::size_t index : asset_layout->slots) plan.assets.push_back(std::move(assets[index]));

  // With no pages this gives an empty layout with seed 0.
  fw::Result<PhfLayout> page_layout = build_phf(pages);
  if (!page_layout) return page_layout.take_error();
  plan.page_seed = page_layout->seed;
  plan.page_displacements = page_layout->displacements;
  for (std::size_t index : page_layout->slots) plan.pages.push_back(pages[index]);
  return plan;
}

}  // namespace kova_asset_gen
