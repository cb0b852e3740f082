// A scratch tree for path checks: a home folder with links leading out of
// it, and a folder outside it. Removed again at the end of the test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs_test {

struct ScratchTree {
  std::filesystem::path root, home, outside;

  ScratchTree() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kova-fs-XXXXXX").string();
    root = ::mkdtemp(tmpl.data());
    root = std::filesystem::canonical(root);
    home = root / "home";
    outside = root / "outside";
    std::filesystem::create_directories(home / "docs");
    std::filesystem::create_directories(outside);
    std::ofstream(home / "docs" / "existing.txt") << "old";
    std::ofstream(outside / "secret.txt") << "secret";
    std::filesystem::create_directory_symlink(outside, home / "link-out");
    std::filesystem::create_symlink(outside / "secret.txt", home / "secret-link.txt");
    std::filesystem::create_symlink(outside / "missing.txt", home / "dangling.txt");
    std::filesystem::create_symlink(home / "loop", home / "loop");
    std::filesystem::create_directory_symlink(home / "docs", outside / "link-in");
  }
  ~ScratchTree() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string at(const std::filesystem::path& p) const { return p.string(); }
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace fs_test
