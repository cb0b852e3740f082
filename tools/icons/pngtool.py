#!/usr/bin/env python3
"""Small PNG helper for make-icons.sh (standard library only).

  pngtool.py rgba IN.png OUT.png     rewrite IN as 8-bit RGBA (32 bits a pixel)
  pngtool.py check-opaque FILE...    fail unless every pixel is fully opaque

Reads non-interlaced 8-bit RGB or RGBA files, which is what rsvg-convert and
icns2png write. The output is deterministic: filter 0 on every row, zlib level 9.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(data, width, height, bpp):
    stride = width * bpp
    prev = bytearray(stride)
    out = []
    pos = 0
    for _ in range(height):
        kind = data[pos]
        line = bytearray(data[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
            elif kind != 0:
                raise ValueError(f"bad filter type {kind}")
        out.append(line)
        prev = line
    return out


def read_rgba(name):
    """Returns (width, height, rows of RGBA bytes)."""
    with open(name, "rb") as f:
        data = f.read()
    if data[:8] != SIGNATURE:
        sys.exit(f"{name}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f"{name}: unsupported PNG (depth {depth}, colour {colour}, interlace {interlace})")
    bpp = 4 if colour == 6 else 3
    lines = unfilter(zlib.decompress(idat), width, height, bpp)
    if bpp == 3:
        lines = [bytearray(b"".join(bytes(l[i:i + 3]) + b"\xff" for i in range(0, len(l), 3)))
                 for l in lines]
    return width, height, lines


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_rgba(name, width, height, lines):
    raw = b"".join(b"\x00" + bytes(l) for l in lines)
    with open(name, "wb") as f:
        f.write(SIGNATURE)
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def first_translucent(lines):
    for y, line in enumerate(lines):
        for x, alpha in enumerate(line[3::4]):
            if alpha != 255:
                return x, y, alpha
    return None


def main(argv):
    if len(argv) == 4 and argv[1] == "rgba":
        write_rgba(argv[3], *read_rgba(argv[2]))
        return 0
    if len(argv) >= 3 and argv[1] == "check-opaque":
        failed = False
        for name in argv[2:]:
            found = first_translucent(read_rgba(name)[2])
            if found:
                print(f"{name}: pixel ({found[0]}, {found[1]}) has alpha {found[2]}", file=sys.stderr)
                failed = True
        return 1 if failed else 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
