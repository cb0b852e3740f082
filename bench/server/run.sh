#!/usr/bin/env bash
# Runs the server output benchmark from the build folder (BUILD_DIR, default build).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec "${BUILD_DIR:-build}/bench/server/server_bench" "$@"
