#!/usr/bin/env bash
# Sets up, builds and starts KOVA with the stand-in local API server beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec "${BUILD_DIR:-build}/src/kova"
