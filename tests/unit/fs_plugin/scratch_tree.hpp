// A scratch tree for path checks: a home folder with links leading out of
// it, and a folder outside it. Removed again at the end of the test.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/files.hpp"
#include "support/temp_folder.hpp"

namespace fs_test {

struct ScratchTree {
  kova_test::TempFolder folder{"kova-fs"};
  std::filesystem::path root, home, outside;

  ScratchTree() {
    root = std::filesystem::canonical(folder.path());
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
  std::string at(const std::filesystem::path& p) const { return p.string(); }
};

using kova_test::read_file;

}  // namespace fs_test
