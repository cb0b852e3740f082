#!/usr/bin/env python3
"""Packs square PNG files into a Windows .ico, each image stored as PNG.

Usage: pack_ico.py OUT.ico IN1.png [IN2.png ...]
The images keep the order given; each must be 8-bit RGBA (32 bits a pixel)
and at most 256 pixels square.
"""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_header(data, name):
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit(f"{name}: not a PNG file")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"{name}: {width}x{height} is not a square of at most 256")
    if depth != 8 or colour != 6:
        sys.exit(f"{name}: must be 8-bit RGBA (depth {depth}, colour type {colour})")
    return width


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out, inputs = argv[1], argv[2:]
    images = []
    for name in inputs:
        with open(name, "rb") as f:
            data = f.read()
        images.append((png_header(data, name), data))

    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        side = 0 if size == 256 else size  # 0 means 256 in the directory
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + b"".join(data for _, data in images))


if __name__ == "__main__":
    main(sys.argv)
