"""Abstract pictures for the show: bokeh lights, a triangle mosaic, a plasma field
(8-bit palettised) and shaded ribbons."""

import math
import random

from canvas import Canvas, clamp01, hex_colour as hx, mix, ramp, smoothstep
from noise import fbm, hash01


def bokeh():
    w, h = 512, 384
    c = Canvas(w, h)
    back = [(0.0, hx("0b1a2e")), (0.5, hx("172c4a")), (1.0, hx("3a1d48"))]
    c.paint(lambda px, py: ramp(back, (px / w) * 0.6 + (py / h) * 0.4))
    c.glow(400, 300, 260, hx("ff8a5c"), 0.18, 1.5)
    c.glow(90, 70, 200, hx("3fb6d8"), 0.14, 1.5)

    rng = random.Random(2024)
    palette = [hx("ffcf70"), hx("ff8fa3"), hx("7fe3ff"), hx("b89bff"), hx("ffe9b0"), hx("8affc8")]
    lights = []
    for _ in range(26):
        lights.append((rng.uniform(-20, w + 20), rng.uniform(-20, h + 20), rng.uniform(22, 52),
                       rng.choice(palette), rng.uniform(0.07, 0.16)))
    for _ in range(60):
        lights.append((rng.uniform(0, w), rng.uniform(0, h), rng.uniform(5, 16),
                       rng.choice(palette), rng.uniform(0.15, 0.35)))
    for cx, cy, r, col, strength in lights:
        soft = 1.2 + r * 0.06
        pad = r + soft * 2 + 2
        for y in range(max(0, int(cy - pad)), min(h, int(cy + pad) + 1)):
            for x in range(max(0, int(cx - pad)), min(w, int(cx + pad) + 1)):
                dist = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                d = dist - r
                cov = clamp01(0.5 - d / soft)
                if cov <= 0.0:
                    continue
                rim = math.exp(-((d + 1.5 * soft) / (1.6 * soft)) ** 2) * 0.6
                body = 0.75 + 0.25 * (dist / r)
                c.add(y * w + x, col, strength * cov * (body + rim))
    for _ in range(14):
        c.glow(rng.uniform(0, w), rng.uniform(0, h), rng.uniform(3, 5), hx("fff6e0"), 0.8)
    return c


def mosaic():
    """Equilateral triangles whose colours follow a slow flow across the square, with
    facet shading and dark grout."""
    w, h = 480, 480
    c = Canvas(w, h)
    side = 40.0
    row_h = side * math.sqrt(3.0) / 2.0
    palette = [(0.0, hx("153a5b")), (0.25, hx("1f7a8c")), (0.45, hx("6cc3b8")),
               (0.62, hx("f2d492")), (0.8, hx("f29559")), (1.0, hx("c8486d"))]
    grout = hx("12151e")
    cache = {}

    def tile_colour(row, index):
        key = (row, index)
        if key not in cache:
            cy = (row + 0.5) * row_h
            cx = (index * 0.5 + 0.5) * side - (row % 2) * side * 0.5
            flow = fbm(cx / 260.0, cy / 260.0, 9, 3)
            t = clamp01((flow - 0.5) * 2.6 + 0.5 + ((cx + cy) / (w + h) - 0.5) * 0.7)
            col = ramp(palette, t)
            facet = 0.86 + 0.22 * hash01(row, index, 5)
            if hash01(row, index, 6) > 0.965:
                col = hx("ffe7a3")
            light = 1.08 - 0.25 * ((cx / w) * 0.5 + (cy / h) * 0.5)
            cache[key] = (col[0] * facet * light, col[1] * facet * light, col[2] * facet * light)
        return cache[key]

    slope = 1.0 / math.sqrt(3.0)

    def shade(px, py):
        row = int(py // row_h)
        fy = (py - row * row_h) / row_h
        ux = px / side + (row % 2) * 0.5
        i = math.floor(ux)
        fu = ux - i
        dx = abs(fu - 0.5) * side
        dy = fy * row_h
        if dx < dy * slope:
            index = 2 * i
        elif fu < 0.5:
            index = 2 * i - 1
        else:
            index = 2 * i + 1
        edge = min(dy, row_h - dy, abs(dx - dy * slope) * math.sqrt(3.0) / 2.0)
        col = tile_colour(row, index)
        return mix(grout, col, clamp01(edge - 0.35))

    c.paint(shade)
    return c


def plasma():
    """An 8-bit palettised picture: (width, height, indices, palette)."""
    w, h = 384, 288
    stops = [hx("2b1055"), hx("7a1f8f"), hx("d53a9d"), hx("ff8c69"), hx("ffd98e"),
             hx("5fd3c3"), hx("2f6fb0"), hx("2b1055")]
    palette = []
    for i in range(256):
        t = i / 256.0 * (len(stops) - 1)
        k = int(t)
        col = mix(stops[k], stops[k + 1], smoothstep(0.0, 1.0, t - k))
        palette.append(tuple(int(round(v * 255)) for v in col))
    indices = bytearray(w * h)
    for y in range(h):
        for x in range(w):
            v = (math.sin(x / 41.0) + math.sin(y / 27.0 + 0.7)
                 + math.sin((x + y) / 53.0 + 1.9)
                 + math.sin(math.hypot(x - 250.0, y - 120.0) / 23.0)
                 + 0.6 * math.sin(math.hypot(x - 60.0, y - 230.0) / 17.0))
            t = (v + 4.6) / 9.2
            indices[y * w + x] = int(t * 512.0) % 256
    return w, h, bytes(indices), palette


def ribbons():
    """Diagonal ribbons on a gentle wave, each shaded like a rounded band."""
    w, h = 400, 300
    c = Canvas(w, h)
    colours = [hx("23395b"), hx("3e7cb1"), hx("81a4cd"), hx("e6ecf2"), hx("f17300"), hx("f4a259"),
               hx("c94f4f")]
    width = 34.0
    ca, sa = math.cos(-0.55), math.sin(-0.55)

    def sample(px, py):
        u = px * ca + py * sa + 18.0 * math.sin(py / 52.0 + px / 130.0) + 400.0
        k = math.floor(u / width)
        f = u / width - k
        col = colours[int(k) % len(colours)]
        light = 0.62 + 0.42 * math.sin(math.pi * f) + 0.28 * math.exp(-((f - 0.32) / 0.09) ** 2)
        shadow = 1.0 - 0.35 * math.exp(-f / 0.08)  # the ribbon above casts a little shadow
        k2 = light * shadow
        return (col[0] * k2, col[1] * k2, col[2] * k2)

    offsets = (0.25, 0.75)

    def shade(px, py):
        r = g = b = 0.0
        for oy in offsets:
            for ox in offsets:
                s = sample(px - 0.5 + ox, py - 0.5 + oy)
                r += s[0]
                g += s[1]
                b += s[2]
        return (r / 4.0, g / 4.0, b / 4.0)

    c.paint(shade)
    return c
