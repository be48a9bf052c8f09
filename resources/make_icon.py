#!/usr/bin/env python3
"""Draws the program's icon: two panes of one blue-to-white ramp, smooth on
the left and visibly stepped on the right, on a rounded dark tile.

Writes VeltraIcon.PNG (32 x 32 RGBA, the window icon compiled into the
program) and the desktop's icon theme set, icons/hicolor/NxN/apps/ID.png at
the usual sizes. Run it from this folder after changing the drawing; the
PNGs it writes are committed."""
import struct
import sys
import zlib

import os

DESIGN = 32  # the drawing's own grid; the window icon is drawn at exactly this size
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ICON_ID = "org.veltra.corvane"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def inside_rounded_tile(u, v, radius=5):
    cu = min(max(u, radius), DESIGN - radius)
    cv = min(max(v, radius), DESIGN - radius)
    return (u - cu) ** 2 + (v - cv) ** 2 <= radius * radius


def design(u, v):
    """The colour at point (u, v) of the 32 x 32 design, top left at 0, 0."""
    if not inside_rounded_tile(u, v):
        return (0, 0, 0, 0)
    if u < 3 or u >= 29 or v < 3 or v >= 29 or 15 <= u < 17:
        return (28, 30, 36, 255)  # frame and the gap between the panes
    t = min(max((v - 3.5) / 25.0, 0.0), 1.0)
    if u >= 17:
        t = round(t * 5) / 5.0  # the coarse pane: few, visible steps
    r = int(40 + 215 * t)
    g = int(90 + 165 * t)
    b = int(200 + 55 * t)
    return (r, g, b, 255)


def pixel(x, y, size):
    """One pixel at `size`: the design sampled at the pixel's centre at its own
    size, averaged over 4 x 4 samples (weighted by coverage) at any other."""
    if size == DESIGN:
        return design(x + 0.5, y + 0.5)
    n = 4
    step = DESIGN / size
    total = [0, 0, 0, 0]
    for i in range(n):
        for j in range(n):
            r, g, b, a = design((x + (i + 0.5) / n) * step, (y + (j + 0.5) / n) * step)
            total = [total[0] + r * a, total[1] + g * a, total[2] + b * a, total[3] + a]
    alpha = total[3]
    if alpha == 0:
        return (0, 0, 0, 0)
    return (round(total[0] / alpha), round(total[1] / alpha), round(total[2] / alpha), round(alpha / (n * n)))


def write_png(path, size):
    raw = b"".join(
        b"\x00" + b"".join(bytes(pixel(x, y, size)) for x in range(size)) for y in range(size))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"sRGB", b"\x00")
    png += chunk(b"gAMA", struct.pack(">I", 45455))
    # sRGB primaries and D65 white point, in units of 1/100000.
    png += chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000,
                                      30000, 60000, 15000, 6000))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def main():
    write_png("VeltraIcon.PNG", DESIGN)
    for size in THEME_SIZES:
        folder = os.path.join("icons", "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, ICON_ID + ".png"), size)


if __name__ == "__main__":
    main()
