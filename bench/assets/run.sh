#!/usr/bin/env bash
# Runs the asset benchmarks against the build folder (BUILD_DIR, default build):
# get() against a bare brotli decode (production table, then the navigation
# page's), then navigation to the first script.
set -euo pipefail
cd "$(dirname "$0")/../.."
export BUILD_DIR="${BUILD_DIR:-build}"
"$BUILD_DIR/bench/assets/asset_get_bench" "the production table"
"$BUILD_DIR/bench/assets/asset_get_bench_page" "the navigation page (for information)"
exec scripts/isolated.sh node bench/assets/nav_bench.mjs "$@"
