// EmbeddedAssets::get() of a table's largest asset against a bare brotli
// decode of the same blob in the same run: one BrotliDecoderDecompress into an
// output of the known decoded size, allocated per call as get() allocates its
// answer. Goal: within 1.05. Built twice: with the production table
// (asset_get_bench) and with the navigation page's, whose first script is the
// size of a real front end's bundle (asset_get_bench_page).
// Batches alternate which side goes first; the ratio is of the median batches.
// Usage: asset_get_bench [name of the table, for the report]
#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/assets.hpp"
#include "embedded_assets.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 21;
constexpr double kBatchSeconds = 0.04;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Enough calls that one batch takes about kBatchSeconds.
template <class Call>
int calls_per_batch(Call call) {
  int count = 1;
  for (;;) {
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) call();
    if (std::chrono::duration<double>(Clock::now() - start).count() >= kBatchSeconds / 4) break;
    count *= 2;
  }
  return count * 4;
}

template <class Call>
double seconds_per_call(int count, Call call) {
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) call();
  return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

}  // namespace

int main(int argc, char** argv) {
  const char* table_name = argc > 1 ? argv[1] : "the asset table";
  fw::EmbeddedAssets assets(kova_asset_table());
  std::string key;
  std::span<const std::uint8_t> blob;
  std::size_t decoded_size = 0;
  assets.for_each([&](std::string_view k, std::span<const std::uint8_t> b) {
    auto decoded = fw::decompress_brotli(b);
    if (decoded && decoded->size() >= decoded_size) {
      key = std::string(k);
      blob = b;
      decoded_size = decoded->size();
    }
  });
  if (key.empty()) {
    std::fprintf(stderr, "the asset table is empty\n");
    return 1;
  }

  bool ok = true;
  auto get = [&] { ok &= assets.get(key).has_value(); };
  auto bare = [&] {
    std::vector<std::uint8_t> out(decoded_size);
    std::size_t size = out.size();
    ok &= BrotliDecoderDecompress(blob.size(), blob.data(), &size, out.data()) == BROTLI_DECODER_RESULT_SUCCESS;
  };
  const int count = std::max(calls_per_batch(get), calls_per_batch(bare));

  std::vector<double> get_times, bare_times;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      get_times.push_back(seconds_per_call(count, get));
      bare_times.push_back(seconds_per_call(count, bare));
    } else {
      bare_times.push_back(seconds_per_call(count, bare));
      get_times.push_back(seconds_per_call(count, get));
    }
  }
  if (!ok) {
    std::fprintf(stderr, "a decode failed\n");
    return 1;
  }
  const double get_us = median(get_times) * 1e6, bare_us = median(bare_times) * 1e6;
  const double ratio = get_us / bare_us;
  std::printf("largest asset of %s, %s: %zu bytes stored, %zu decoded; medians of %d batches of %d calls\n",
              table_name, key.c_str(), blob.size(), decoded_size, kRounds, count);
  std::printf("get() of the largest asset: %.2f us, bare brotli decode %.2f us, ratio %.3f (goal <= 1.05: %s)\n",
              get_us, bare_us, ratio, ratio <= 1.05 ? "met" : "missed");
  return 0;
}
