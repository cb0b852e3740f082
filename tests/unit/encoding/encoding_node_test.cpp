// Decoders against an independent implementation, Node's TextDecoder, on the
// same random bytes; seeded, so a failure repeats. Node follows the standard
// for UTF-8, UTF-16BE/LE and gb18030. Its GBK, Big5, EUC-JP, Shift_JIS and
// EUC-KR are other code pages (ICU's converters: no four-byte GBK, no HKSCS,
// C1 controls, IBM control-code swaps, no Unified Hangul Code) and its
// ISO-2022-JP handles broken escapes its own way. So GBK is checked against
// Node's gb18030, whose decoder the standard gives it, and the other five
// against the model in encoding_model_test.cpp.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "encoding/ascii.hpp"
#include "encoding/decoder.hpp"
#include "random_bytes.hpp"
#include "standard_data.hpp"
#include "support/files.hpp"
#include "support/node.hpp"
#include "support/temp_folder.hpp"

namespace {

using fw::encoding::Encoding;
namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(EncodingAgainstNode, RandomBytesDecodeAsNodesTextDecoderDoes) {
  const Encoding encodings[] = {Encoding::Utf8, Encoding::Utf16Be, Encoding::Utf16Le,
                                Encoding::Gb18030, Encoding::Gbk};
  kova_test::TempFolder directory("kova-encoding");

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
  ASSERT_EQ(kova_test::run_node_script(KOVA_TEXTDECODER_SCRIPT, {directory.path().string()}, std::chrono::seconds(120)), 0)
      << "node failed or timed out";

  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto& sample = samples[i];
    const std::string expected = kova_test::read_file(directory.path() / sample.output_file);
    const std::string actual = fw::encoding::decode_without_bom(sample.input, sample.encoding);
    EXPECT_EQ(kova_encoding_test::first_difference(expected, actual), "")
        << fw::encoding::encoding_name(sample.encoding) << ", sample " << i;
  }
}

}  // namespace
