#!/usr/bin/env bash
# Runs the asset benchmarks against the build folder (BUILD_DIR, default build):
# get() of every asset against a bare brotli decode (the production table, the
# table of sizes, the table shaped like the real front end's build, then the
# navigation page's), then navigation to the first script.
set -euo pipefail
cd "$(dirname "$0")/../.."
export BUILD_DIR="${BUILD_DIR:-build}"
"$BUILD_DIR/bench/assets/asset_get_bench" "the production table"
"$BUILD_DIR/bench/assets/asset_get_bench_sizes" "sizes from 1 KiB to 4 MiB"
"$BUILD_DIR/bench/assets/asset_get_bench_shaped" "a table shaped like the real front end's"
"$BUILD_DIR/bench/assets/asset_get_bench_page" "the navigation page (for information)"
# The same sizes with an allocator that never hands memory back to the kernel,
# so that no row pays page faults caused by the other side (for information).
MALLOC_MMAP_THRESHOLD_=33554432 MALLOC_TRIM_THRESHOLD_=1073741824 \
  "$BUILD_DIR/bench/assets/asset_get_bench_sizes" "sizes, allocator keeping its memory (for information)"
exec scripts/isolated.sh node bench/assets/nav_bench.mjs "$@"
