#!/usr/bin/env bash
# Fuzzes the command channel's message handling and the file plugin's path
# check with clang's libFuzzer (AddressSanitizer and UBSan on), each for
# FUZZ_SECONDS (default 60). A crash, a message of the page not answered
# exactly once, or a write outside the scopes stops the run with the input
# that caused it. Builds into build-fuzz/ (FUZZ_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"

scripts/setup.sh
# libstdc++'s std::source_location needs clang 15 or later; Debian 12 has 16.
for pkg in clang-16 libclang-rt-16-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || { apt-get update -qq && apt-get install -y -qq "$pkg"; }
done

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Build-time generators run instrumented too; leaks there are not findings.
export ASAN_OPTIONS=detect_leaks=0
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DKOVA_BUILD_FUZZ=ON -DKOVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_channel fuzz_path_check

unset ASAN_OPTIONS
for fuzzer in fuzz_channel fuzz_path_check; do
  corpus="$build/corpus/$fuzzer"
  mkdir -p "$corpus"
  echo "== $fuzzer for ${seconds}s"
  "$build/tests/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -dict="tests/fuzz/$fuzzer.dict" -artifact_prefix="$build/$fuzzer-" \
    "$corpus" "tests/fuzz/seeds/$fuzzer"
done
echo "fuzzing done: no crash, every message answered once, no write outside the scopes"
