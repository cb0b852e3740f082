// Fed in chunks, every decoder gives what it gives for the whole input: a
// sequence cut at a chunk boundary is carried over, not broken.
#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encoding/decoder.hpp"
#include "encoding/stream_decoder.hpp"
#include "random_bytes.hpp"
#include "standard_data.hpp"

namespace {

using fw::encoding::Encoding;

TEST(EncodingStream, ChunkedInputDecodesAsTheWhole) {
  std::mt19937 random(20260521);
  for (std::size_t e = 0; e < fw::encoding::kEncodingCount; ++e) {
    const auto encoding = static_cast<Encoding>(e);
    for (int round = 0; round < 20; ++round) {
      const auto input = kova_encoding_test::random_bytes(encoding, 600, random);
      const std::string whole = fw::encoding::decode_without_bom(input, encoding);

      std::string chunked;
      {
        fw::encoding::Utf8Writer out(chunked);
        fw::encoding::StreamDecoder decoder(encoding);
        std::size_t at = 0;
        while (at < input.size()) {
          // Mostly tiny chunks, so that every kind of sequence gets cut.
          const std::size_t size = std::min<std::size_t>(input.size() - at, random() % 4 == 0 ? random() % 64 : random() % 4);
          decoder.feed(std::span(input).subspan(at, size), out);
          at += size;
        }
        decoder.finish(out);
      }
      ASSERT_EQ(kova_encoding_test::first_difference(whole, chunked), "")
          << fw::encoding::encoding_name(encoding) << ", round " << round;
    }
  }
}

}  // namespace
