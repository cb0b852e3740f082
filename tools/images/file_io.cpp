/*
 * Reads whole files into byte vectors, and replaces a file by writing a sibling with .tmp appended
 * and renaming it over the target, removing that sibling when either step fails.
 */
#include "file_io.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

namespace kova_images {

fw::Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return fw::make_error("cannot open " + path.string());
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a hard read error fails; an empty file gives an empty vector.
  if (in.bad()) {
    return fw::make_error("cannot read " + path.string());
  }
  return bytes;
}

fw::Result<void> replace_file(const std::filesystem::path& path, std::string_view contents) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Closing before the state check lets a failed flush show up in out.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return fw::make_error("cannot write " + temporary.string());
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return fw::make_error("cannot replace " + path.string());
  }
  return {};
}

}  // namespace kova_images
