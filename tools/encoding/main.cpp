// encoding_tablegen ENCODINGS.json INDEXES.json OUT.cpp
// Turns the Encoding Standard's data into the tables of fw_encoding; data it
// cannot turn into exact tables fails the build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "table_source.hpp"
#include "table_writer.hpp"

namespace {

fw::Result<nlohmann::json> read_json(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fw::make_error("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  auto parsed = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return fw::make_error(path + " is not valid JSON");
  return parsed;
}

// Writes next to the target and renames, so an interrupted run never leaves a
// half-written file that a later build could take for up to date.
fw::Result<void> write_file(const std::filesystem::path& path, const std::string& text) {
  const auto temporary = std::filesystem::path(path.string() + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return fw::make_error("cannot write " + temporary.string());
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) return fw::make_error("cannot rename " + temporary.string() + ": " + error.message());
  return {};
}

int fail(const std::string& message) {
  std::fprintf(stderr, "encoding_tablegen: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: encoding_tablegen ENCODINGS.json INDEXES.json OUT.cpp\n");
    return 2;
  }
  auto encodings = read_json(argv[1]);
  if (!encodings) return fail(encodings.error().message);
  auto indexes = read_json(argv[2]);
  if (!indexes) return fail(indexes.error().message);
  auto source = kova_encoding_tablegen::read_table_source(*encodings, *indexes);
  if (!source) return fail(source.error().message);
  auto written = write_file(argv[3], kova_encoding_tablegen::write_tables(*source));
  if (!written) return fail(written.error().message);
  return 0;
}
