#!/usr/bin/env bash
# Configures and builds into build/ (set BUILD_DIR to change). Under CI
# (CI set and not "false") warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
options=()
if [ -n "${CI:-}" ] && [ "${CI}" != "false" ]; then options+=(-DKOVA_WERROR=ON); fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${options[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
