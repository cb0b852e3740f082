// EmbeddedAssets::get() of every asset of a table against a bare brotli decode
// of the same blob in the same run: one BrotliDecoderDecompress into an output
// of the known decoded size, allocated per call as get() allocates its answer.
// A last row does the same for the whole table, every asset once, in stored
// order, as a first load asks for them. Goal: within 1.05 on every row.
// Built once per table (see CMakeLists.txt).
// Batches alternate which side goes first; each ratio is of the median batches.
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
constexpr double kGoal = 1.05;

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

struct Asset {
  std::string key;
  std::span<const std::uint8_t> blob;
  std::size_t decoded_size;
};

struct Medians {
  double get_us, bare_us;
  double ratio() const { return get_us / bare_us; }
};

template <class Get, class Bare>
Medians interleaved(Get get, Bare bare) {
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
  return {median(get_times) * 1e6, median(bare_times) * 1e6};
}

bool bare_decode(const Asset& asset) {
  std::vector<std::uint8_t> out(asset.decoded_size);
  std::size_t size = out.size();
  return BrotliDecoderDecompress(asset.blob.size(), asset.blob.data(), &size, out.data()) ==
             BROTLI_DECODER_RESULT_SUCCESS &&
         size == asset.decoded_size;
}

}  // namespace

int main(int argc, char** argv) {
  const char* table_name = argc > 1 ? argv[1] : "the asset table";
  const fw::EmbeddedAssets assets(kova_asset_table());
  std::vector<Asset> table;
  bool ok = true;
  assets.for_each([&](std::string_view key, std::span<const std::uint8_t> blob) {
    const auto decoded = fw::decompress_brotli(blob);
    ok &= decoded.has_value();
    table.push_back({std::string(key), blob, decoded ? decoded->size() : 0});
  });
  if (table.empty() || !ok) {
    std::fprintf(stderr, "the asset table is empty or holds a broken blob\n");
    return 1;
  }

  std::printf("get() against a bare brotli decode, %s: medians of %d interleaved batches\n", table_name, kRounds);
  std::printf("%-36s %10s %10s %11s %11s %7s\n", "asset", "stored", "decoded", "get() us", "bare us", "ratio");
  double worst = 0;
  auto report = [&](const std::string& name, std::size_t stored, std::size_t decoded, const Medians& m) {
    std::printf("%-36s %10zu %10zu %11.2f %11.2f %7.3f\n", name.c_str(), stored, decoded, m.get_us, m.bare_us,
                m.ratio());
    worst = std::max(worst, m.ratio());
  };

  std::vector<const Asset*> by_size;
  for (const Asset& asset : table) by_size.push_back(&asset);
  std::stable_sort(by_size.begin(), by_size.end(),
                   [](const Asset* a, const Asset* b) { return a->decoded_size < b->decoded_size; });
  for (const Asset* asset : by_size) {
    const Medians m = interleaved([&] { ok &= assets.get(asset->key).has_value(); },
                                  [&] { ok &= bare_decode(*asset); });
    report(asset->key, asset->blob.size(), asset->decoded_size, m);
  }

  std::size_t stored = 0, decoded = 0;
  for (const Asset& asset : table) {
    stored += asset.blob.size();
    decoded += asset.decoded_size;
  }
  const Medians whole = interleaved(
      [&] {
        for (const Asset& asset : table) ok &= assets.get(asset.key).has_value();
      },
      [&] {
        for (const Asset& asset : table) ok &= bare_decode(asset);
      });
  report("(the whole table, " + std::to_string(table.size()) + " assets)", stored, decoded, whole);

  if (!ok) {
    std::fprintf(stderr, "a decode failed\n");
    return 1;
  }
  std::printf("worst ratio %.3f (goal <= %.2f on every row: %s)\n", worst, kGoal, worst <= kGoal ? "met" : "missed");
  return 0;
}
