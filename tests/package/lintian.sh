#!/usr/bin/env bash
# Makes the Debian package from the build tree given and fails when lintian
# reports an error or a warning about it, when its desktop entry is not
# valid, or when its manual page names another version.
#
#   lintian.sh <build tree>
set -euo pipefail
build="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/kova-lintian-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one package, made: ${debs[*]}"; exit 1; }
deb="${debs[0]}"

# lintian ends with 2 when a tag of a failing level is found, 1 when it fails itself.
status=0
lintian --fail-on error,warning --tag-display-limit 0 --info "$deb" || status=$?
if [ "$status" -ne 0 ]; then
  echo "lintian: the package has errors or warnings (exit $status)"
  exit 1
fi

dpkg-deb -x "$deb" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/kova.desktop"

# The manual page names the version the package carries.
version="$(dpkg-deb -f "$deb" Version)"
heading="$(gzip -dc "$scratch/root/usr/share/man/man1/kova.1.gz" | sed -n 1p)"
if [[ "$heading" != *"\"KOVA $version\""* ]]; then
  echo "the manual page is not for version $version: $heading"
  exit 1
fi
echo "lintian and desktop-file-validate: no error or warning in $(basename "$deb")"
