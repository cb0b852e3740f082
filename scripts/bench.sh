#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its ratios against a baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build="${BUILD_DIR:-build}"
status=0
for b in bench/*/run.sh; do
  [ -x "$b" ] || continue
  echo "== $b"
  BUILD_DIR="$build" "$b" || status=1
done
exit $status
