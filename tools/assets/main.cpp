// kova_asset_gen --input <folder> --output <file.cpp>
// Turns a front end's build output into the C++ source of its asset table.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "asset_files.hpp"
#include "table_plan.hpp"
#include "table_render.hpp"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "kova_asset_gen: %s\n", message.c_str());
  return 1;
}

// Written beside the target and renamed over it, so a failed run never leaves
// half a table for the compiler.
bool write_file(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path input;
  std::filesystem::path output;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--input") {
      input = argv[i + 1];
    } else if (flag == "--output") {
      output = argv[i + 1];
    } else {
      return fail("unknown argument " + std::string(flag));
    }
  }
  if (input.empty() || output.empty() || argc % 2 == 0) {
    return fail("usage: kova_asset_gen --input <folder> --output <file.cpp>");
  }

  fw::Result<std::vector<kova_asset_gen::AssetFile>> files = kova_asset_gen::read_asset_files(input);
  if (!files) return fail(files.error().message);
  fw::Result<kova_asset_gen::AssetTablePlan> plan = kova_asset_gen::plan_asset_table(*files);
  if (!plan) return fail(plan.error().message);
  if (!write_file(output, kova_asset_gen::render_asset_table(*plan, input.generic_string()))) {
    return fail("cannot write " + output.string());
  }
  return 0;
}
