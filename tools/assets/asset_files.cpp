/*
 * Reads every regular file under a folder, at any depth, for the asset generator. Each file is
 * keyed by "/" plus its path relative to the root with forward slashes, and the list is sorted by
 * key so its order does not depend on the order of the listing. The first file that cannot be
 * opened or read, or a listing error, ends the whole read with an error.
 */
#include "asset_files.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kova_asset_gen {
namespace fs = std::filesystem;

namespace {

fw::Result<std::vector<std::uint8_t>> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fw::make_error("cannot open " + path.string());
  // Reads the stream to its end as raw bytes.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // bad() separates a failed read from the normal end of file.
  if (in.bad()) return fw::make_error("cannot read " + path.string());
  return bytes;
}

}  // namespace

fw::Result<std::vector<AssetFile>> read_asset_files(const fs::path& root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    return fw::make_error(root.string() + " is not a folder (has the front end been built?)");
  }
  std::vector<AssetFile> files;
  // The error-code form of increment stops the loop on a listing error without throwing; the error
  // is reported after the loop.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    fw::Result<std::vector<std::uint8_t>> bytes = read_bytes(it->path());
    if (!bytes) return bytes.take_error();
    // With root "dist", the file dist/js/app.js gets the key "/js/app.js".
    files.push_back({"/" + fs::relative(it->path(), root).generic_string(), std::move(*bytes)});
  }
  if (ec) return fw::make_error("cannot list " + root.string() + ": " + ec.message());
  std::sort(files.begin(), files.end(), [](const AssetFile& a, const AssetFile& b) { return a.key < b.key; });
  return files;
}

}  // namespace kova_asset_gen
