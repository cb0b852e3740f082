#!/usr/bin/env bash
# Renders every file in icons/ from icons/source/kova.svg. The build does not
# run this: it reads the committed outputs. Run it after changing the drawing
# and commit what it writes.
# Needs rsvg-convert (librsvg2-bin), png2icns and icns2png (icnsutils), python3.
set -euo pipefail
cd "$(dirname "$0")/../.."
here=tools/icons
source_svg=icons/source/kova.svg
out=icons
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The drawing's full-bleed backdrop makes every pixel opaque. rsvg-convert then
# writes 24-bit RGB, so each file is rewritten as 32-bit RGBA, as the .ico and
# the compiled-in images expect.
render() {  # render SIZE FILE
  rsvg-convert --width "$1" --height "$1" --format png --output "$work/rgb.png" "$source_svg"
  python3 "$here/pngtool.py" rgba "$work/rgb.png" "$2"
}

for size in 16 24 32 48 64 128 256 512; do
  render "$size" "$work/$size.png"
done

cp "$work/512.png" "$out/icon.png"
cp "$work/32.png" "$out/32x32.png"
cp "$work/128.png" "$out/128x128.png"
cp "$work/256.png" "$out/128x128@2x.png"

# The first image is the window icon the program compiles in; keep 32 first.
python3 "$here/pack_ico.py" "$out/icon.ico" \
  "$work/32.png" "$work/16.png" "$work/24.png" "$work/48.png" "$work/64.png" "$work/256.png"

png2icns "$out/icon.icns" "$work/16.png" "$work/32.png" "$work/128.png" \
  "$work/256.png" "$work/512.png" >/dev/null

# Every output must be opaque, the images inside the .icns included.
mkdir "$work/icns"
icns2png --extract --output "$work/icns" "$out/icon.icns" >/dev/null
python3 "$here/pngtool.py" check-opaque "$out/icon.png" "$out/32x32.png" "$out/128x128.png" \
  "$out/128x128@2x.png" "$work"/icns/*.png
echo "icons written to $out/"
