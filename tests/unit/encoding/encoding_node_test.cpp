// Decoders against an independent implementation, Node's TextDecoder, on the
// same random bytes; seeded, so a failure repeats. Node follows the standard
// for UTF-8, UTF-16BE/LE and gb18030. Its GBK, Big5, EUC-JP, Shift_JIS and
// EUC-KR are other code pages (ICU's converters: no four-byte GBK, no HKSCS,
// C1 controls, IBM control-code swaps, no Unified Hangul Code) and its
// ISO-2022-JP handles broken escapes its own way. So GBK is checked against
// Node's gb18030, whose decoder the standard gives it, and the other five
// against the model in encoding_model_test.cpp.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "encoding/ascii.hpp"
#include "encoding/decoder.hpp"
#include "random_bytes.hpp"
#include "standard_data.hpp"

extern char** environ;

namespace {

using fw::encoding::Encoding;
namespace fs = std::filesystem;

constexpr const char* kNode = "/usr/bin/node";
constexpr const char* kTimeout = "/usr/bin/timeout";

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "kova-encoding-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs node on the script with a time limit; its exit status, or -1.
int run_node(const fs::path& directory) {
  const std::string script = KOVA_TEXTDECODER_SCRIPT;
  const std::string dir = directory.string();
  std::vector<char*> argv = {const_cast<char*>("timeout"), const_cast<char*>("120"), const_cast<char*>(kNode),
                             const_cast<char*>(script.c_str()), const_cast<char*>(dir.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, kTimeout, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EncodingAgainstNode, RandomBytesDecodeAsNodesTextDecoderDoes) {
  if (access(kNode, X_OK) != 0 || access(kTimeout, X_OK) != 0) {
    GTEST_SKIP() << kNode << " is not installed (Debian package nodejs)";
  }
  const Encoding encodings[] = {Encoding::Utf8, Encoding::Utf16Be, Encoding::Utf16Le,
                                Encoding::Gb18030, Encoding::Gbk};
  TemporaryDirectory directory;
  ASSERT_FALSE(directory.path().empty());

  struct Sample {
    Encoding encoding;
    std::vector<std::uint8_t> input;
    std::string output_file;
  };
  std::vector<Sample> samples;
  nlohmann::json cases = nlohmann::json::array();
  std::mt19937 random(20260521);
  for (const Encoding encoding : encodings) {
    for (int round = 0; round < 4; ++round) {
      Sample sample{encoding, {}, {}};
      if (round == 0) {
        sample.input.resize(64 * 1024);  // plain noise
        for (auto& byte : sample.input) byte = static_cast<std::uint8_t>(random());
      } else {
        sample.input = kova_encoding_test::random_bytes(encoding, 80 * 1024, random);
      }
      const std::string name = std::to_string(samples.size());
      write_file(directory.path() / (name + ".in"), sample.input);
      sample.output_file = name + ".out";
      const std::string label = encoding == Encoding::Gbk ? "gb18030" : fw::ascii::lowered(fw::encoding::encoding_name(encoding));
      cases.push_back({{"label", label},
                       {"input", name + ".in"},
                       {"output", sample.output_file}});
      samples.push_back(std::move(sample));
    }
  }
  std::ofstream(directory.path() / "cases.json") << cases.dump();
  ASSERT_EQ(run_node(directory.path()), 0) << "node failed or timed out";

  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto& sample = samples[i];
    const std::string expected = read_file(directory.path() / sample.output_file);
    const std::string actual = fw::encoding::decode_without_bom(sample.input, sample.encoding);
    EXPECT_EQ(kova_encoding_test::first_difference(expected, actual), "")
        << fw::encoding::encoding_name(sample.encoding) << ", sample " << i;
  }
}

}  // namespace
