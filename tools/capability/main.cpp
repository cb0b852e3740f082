// Resolves the application's capabilities against the permission manifests
// and writes the access list and the permission catalogue as C++ source.
//
//   gen_access_list <out.cpp> --capabilities <file>... --manifests <file>...
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "resolve.hpp"

namespace {

// On failure this prints the path to stderr and returns false, and main exits with 1.
bool read_json(const std::string& path, fw::Json& out) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "gen_access_list: cannot read " << path << "\n";
    return false;
  }
  // With exceptions turned off, malformed input yields a discarded value instead of throwing.
  out = fw::Json::parse(in, nullptr, false);
  if (out.is_discarded()) {
    std::cerr << "gen_access_list: " << path << " is not valid JSON\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: gen_access_list <out.cpp> --capabilities <file>... --manifests <file>...\n";
    return 2;
  }
  std::vector<fw::Json> capabilities, manifests;
  std::vector<fw::Json>* into = nullptr;
  // argv[1] is the output path. After it, each flag selects the list that the following paths
  // join. Flags may repeat, and a path before any flag is a usage error with exit code 2.
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--capabilities") into = &capabilities;
    else if (arg == "--manifests") into = &manifests;
    else if (!into) {
      std::cerr << "gen_access_list: unexpected argument " << arg << "\n";
      return 2;
    } else {
      fw::Json j;
      if (!read_json(arg, j)) return 1;
      into->push_back(std::move(j));
    }
  }
  auto resolved = capability::resolve(capabilities, manifests);
  if (!resolved) {
    std::cerr << "gen_access_list: " << resolved.error().message << "\n";
    return 1;
  }
  // This is rendered before the output is opened, so a failure in either step leaves the existing
  // file untouched.
  auto catalogue = capability::render_catalogue_cpp(manifests);
  if (!catalogue) {
    std::cerr << "gen_access_list: " << catalogue.error().message << "\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  // The access list and the catalogue share one file, separated by a newline.
  out << capability::render_cpp(*resolved) << "\n" << *catalogue;
  // The stream stays failed once it fails, so this one check covers both a failed open and a
  // failed write.
  if (!out) {
    std::cerr << "gen_access_list: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
