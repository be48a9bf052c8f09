#!/usr/bin/env python3
"""Writes VeltraIcon.PNG: 32 x 32 RGBA, two panes of one blue-to-white ramp,
smooth on the left and visibly stepped on the right, on a rounded dark tile.

Run it again after changing the drawing; the PNG it writes is committed."""
import struct
import sys
import zlib

SIZE = 32


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def inside_rounded_tile(x, y, radius=5):
    cx = min(max(x + 0.5, radius), SIZE - radius)
    cy = min(max(y + 0.5, radius), SIZE - radius)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius


def pixel(x, y):
    if not inside_rounded_tile(x, y):
        return (0, 0, 0, 0)
    if x < 3 or x > 28 or y < 3 or y > 28 or x in (15, 16):
        return (28, 30, 36, 255)  # frame and the gap between the panes
    t = (y - 3) / 25.0
    if x > 16:
        t = round(t * 5) / 5.0  # the coarse pane: few, visible steps
    r = int(40 + 215 * t)
    g = int(90 + 165 * t)
    b = int(200 + 55 * t)
    return (r, g, b, 255)


def main(path):
    raw = b"".join(
        b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"sRGB", b"\x00")
    png += chunk(b"gAMA", struct.pack(">I", 45455))
    # sRGB primaries and D65 white point, in units of 1/100000.
    png += chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000,
                                      30000, 60000, 15000, 6000))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "VeltraIcon.PNG")
