// gen_context <config/app.json> <config/bundle.json> <out.cpp>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "context_source.hpp"

namespace {

// Opening failures and parse failures both become runtime_error messages that name the path, so
// main's single catch reports which input was bad.
nlohmann::json read_json(const char* path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string(path) + ": " + e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with 2, kept apart from 1 for a run that failed.
  if (argc != 4) {
    std::cerr << "usage: gen_context <app.json> <bundle.json> <out.cpp>\n";
    return 2;
  }
  try {
    const std::string code = kova_context_gen::context_source(read_json(argv[1]), read_json(argv[2]));
    std::ofstream out(argv[3], std::ios::binary);
    out << code;
    // Checked after writing, so a file that could not be opened and a write that failed both end
    // as "cannot write".
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "gen_context: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
