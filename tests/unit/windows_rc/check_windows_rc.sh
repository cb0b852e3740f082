#!/usr/bin/env bash
# Compiles config/windows/kova.rc with the MinGW resource compiler, as a
# Windows build would, and reads the result back to check what it carries.
# Usage: check_windows_rc.sh SOURCE_DIR VERSION_HEADER_DIR WORK_DIR
# (VERSION_HEADER_DIR: where the build generated kova_version.h.)
set -euo pipefail
source_dir="$1"
version_dir="$2"
work="$3"
windres="${WINDRES:-x86_64-w64-mingw32-windres}"

if ! command -v "$windres" >/dev/null; then
  echo "SKIP: $windres not found (Debian package binutils-mingw-w64-x86-64)"
  exit 77
fi

rc_dir="$source_dir/config/windows"
mkdir -p "$work"
# The MinGW cross compiler is not installed, so the host's C preprocessor
# stands in for it; the script includes no SDK header.
compile() {  # compile FORMAT OUT
  "$windres" --preprocessor=cpp --include-dir "$rc_dir" --include-dir "$version_dir" --input "$rc_dir/kova.rc" \
    --output-format "$1" --output "$2"
}
compile res "$work/kova.res"
compile coff "$work/kova_res.o"
"$windres" --input "$work/kova.res" --output-format rc > "$work/kova.decompiled.rc"

failed=0
expect() {  # expect TEXT: TEXT must appear on a line of the decompiled resources
  if ! grep -qF -- "$1" "$work/kova.decompiled.rc"; then
    echo "missing from the compiled resources: $1"
    failed=1
  fi
}
expect 'LANGUAGE 9, 1'
expect ' FILEVERSION 2, 0, 0, 0'
expect ' PRODUCTVERSION 2, 0, 0, 0'
expect 'BLOCK "040904b0"'
expect 'VALUE "ProductName", "KOVA"'
expect 'VALUE "FileDescription", "KOVA"'
expect 'VALUE "FileVersion", "2.0.0"'
expect 'VALUE "ProductVersion", "2.0.0"'
expect 'VALUE "CompanyName", "Corvane Technologies"'
expect 'VALUE "LegalCopyright", "Copyright (C) Corvane Technologies.'
expect 'VALUE "Translation", 0x409, 1200'
expect '32512 14 /* RT_GROUP_ICON */'
expect 'Has 6 elements'
expect '1 24 /* RT_MANIFEST */'
expect 'name=""Microsoft.Windows.Common-Controls""'
expect 'publicKeyToken=""6595b64144ccf1df""'

# Every resource in US English: windres prints a LANGUAGE line whenever it changes.
languages="$(grep -c '^LANGUAGE' "$work/kova.decompiled.rc" || true)"
if [ "$languages" != 1 ]; then
  echo "expected every resource in one language, found $languages LANGUAGE lines"
  failed=1
fi

# The icon group's images in the order 32, 16, 24, 48, 64, 256 (0 in the group).
sides="$(sed -n 's/^ *"\\\([0-7]*\)\\\([0-7]*\)\\000\\000", 1, 32,.*/\1/p' "$work/kova.decompiled.rc" | tr '\n' ' ')"
if [ "$sides" != "040 020 030 060 100 000 " ]; then
  echo "icon group sides (octal) are '$sides', expected '040 020 030 060 100 000 '"
  failed=1
fi

if [ "$failed" != 0 ]; then
  exit 1
fi
echo "kova.rc compiles; version, icon group 32512 and manifest present"
