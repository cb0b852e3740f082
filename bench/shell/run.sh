#!/usr/bin/env bash
# Runs the shell start-up and memory benchmark against the build folder (BUILD_DIR, default build).
set -euo pipefail
cd "$(dirname "$0")/../.."
export BUILD_DIR="${BUILD_DIR:-build}"
exec node bench/shell/shell_bench.mjs "$@"
