#!/usr/bin/env bash
# Runs the command channel benchmark against the build folder (BUILD_DIR, default build).
set -euo pipefail
cd "$(dirname "$0")/../.."
export BUILD_DIR="${BUILD_DIR:-build}"
exec scripts/isolated.sh node bench/channel/channel_bench.mjs "$@"
