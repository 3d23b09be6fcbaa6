#!/usr/bin/env python3
"""Draws the application icon of LUMO Brivane: a camera lens like an eye, with a small
recording light, over a soft sky-to-lavender gradient in a rounded square.

Writes lumo-brivane-64.png and lumo-brivane-128.png (RGBA) into the folder given as the
only argument, or next to this script. Standard library only; the drawing uses nothing
but arithmetic and square roots, so every machine draws the same pixels.

Anti-aliasing: each pixel is the average of 4 x 4 samples, each sample the shapes
painted over one another with straight alpha.
"""
import math
import os
import struct
import sys
import zlib

SIZES = (64, 128)
SAMPLES = 4  # per pixel and axis


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp01(t):
    return 0.0 if t < 0.0 else 1.0 if t > 1.0 else t


def smoothstep(edge0, edge1, x):
    t = clamp01((x - edge0) / (edge1 - edge0))
    return t * t * (3.0 - 2.0 * t)


SKY = hex_colour("#8EC5FC")
LAVENDER = hex_colour("#E0C3FC")
BODY = hex_colour("#23262F")
BEVEL_DARK = hex_colour("#4E5566")
BEVEL_LIGHT = hex_colour("#D3D8E2")
GLASS_CENTRE = hex_colour("#42D0DE")
GLASS_EDGE = hex_colour("#18205A")
IRIS = hex_colour("#8BEFF5")
PUPIL = hex_colour("#0A0D1D")
LED = hex_colour("#FF4D5E")
WHITE = (1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0)

CENTRE = (0.5, 0.5)
COS30 = math.sqrt(3.0) / 2.0
SIN30 = 0.5


def over(dst, colour, alpha):
    """Paints `colour` with `alpha` over the straight-alpha colour `dst`."""
    if alpha <= 0.0:
        return dst
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    if out_a <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    keep = a * (1.0 - alpha)
    return (
        (colour[0] * alpha + r * keep) / out_a,
        (colour[1] * alpha + g * keep) / out_a,
        (colour[2] * alpha + b * keep) / out_a,
        out_a,
    )


def inside_rounded_square(x, y, inset, radius):
    lo, hi = inset + radius, 1.0 - inset - radius
    dx = max(lo - x, 0.0, x - hi)
    dy = max(lo - y, 0.0, y - hi)
    return dx * dx + dy * dy <= radius * radius


def sample(x, y):
    """The colour at one point of the unit square (y down)."""
    px = (0.0, 0.0, 0.0, 0.0)
    if not inside_rounded_square(x, y, 0.04, 0.2):
        return px

    # Background: gradient from the top left, with a soft glow behind the lens.
    t = clamp01((x * 0.35 + y) / 1.35)
    px = over(px, mix(SKY, LAVENDER, t), 1.0)
    dx, dy = x - CENTRE[0], y - CENTRE[1]
    d = math.sqrt(dx * dx + dy * dy)
    px = over(px, WHITE, 0.35 * (1.0 - smoothstep(0.25, 0.5, d)))

    # Soft shadow below the lens.
    sy = y - 0.535
    ds = math.sqrt(dx * dx + sy * sy)
    px = over(px, BLACK, 0.30 * (1.0 - smoothstep(0.34, 0.44, ds)))

    # Lens body and its bevel, lit from the top left.
    if d <= 0.37:
        px = over(px, BODY, 1.0)
    if d <= 0.335:
        light = clamp01(0.5 - (dx + dy) * 1.3)
        px = over(px, mix(BEVEL_DARK, BEVEL_LIGHT, light), 1.0)
    if d <= 0.30:
        # Glass: brighter towards a point above and left of the centre.
        gx, gy = x - 0.45, y - 0.44
        g = clamp01(math.sqrt(gx * gx + gy * gy) / 0.34)
        px = over(px, mix(GLASS_CENTRE, GLASS_EDGE, g * g), 1.0)
        if 0.155 <= d <= 0.19:
            px = over(px, IRIS, 0.45)
        if d <= 0.115:
            px = over(px, PUPIL, 1.0)

    # Highlights on the glass: a tilted oval and a small spot.
    hx, hy = x - 0.405, y - 0.385
    u = hx * COS30 + hy * SIN30
    v = -hx * SIN30 + hy * COS30
    if (u / 0.085) ** 2 + (v / 0.048) ** 2 <= 1.0:
        px = over(px, WHITE, 0.85)
    lx, ly = x - 0.6, y - 0.615
    if lx * lx + ly * ly <= 0.026 ** 2:
        px = over(px, WHITE, 0.55)

    # The recording light in the top right corner.
    rx, ry = x - 0.8, y - 0.2
    dr = math.sqrt(rx * rx + ry * ry)
    px = over(px, LED, 0.35 * (1.0 - smoothstep(0.045, 0.085, dr)))
    if dr <= 0.048:
        px = over(px, LED, 1.0)
    wx, wy = x - 0.788, y - 0.188
    if wx * wx + wy * wy <= 0.016 ** 2:
        px = over(px, WHITE, 0.8)
    return px


def draw(size):
    """Rows of RGBA bytes for a `size` x `size` icon."""
    rows = []
    step = 1.0 / (size * SAMPLES)
    count = SAMPLES * SAMPLES
    for j in range(size):
        row = bytearray()
        for i in range(size):
            r = g = b = a = 0.0
            for sj in range(SAMPLES):
                y = (j * SAMPLES + sj + 0.5) * step
                for si in range(SAMPLES):
                    x = (i * SAMPLES + si + 0.5) * step
                    cr, cg, cb, ca = sample(x, y)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a > 0.0:
                row += bytes((round(r / a * 255), round(g / a * 255), round(b / a * 255), round(a / count * 255)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\x00" + row for row in rows)  # filter "none" on every row
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        path = os.path.join(folder, "lumo-brivane-%d.png" % size)
        with open(path, "wb") as out:
            out.write(png(size, draw(size)))
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
