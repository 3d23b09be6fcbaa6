"""Landscape pictures for the show: sunset hills, sea waves, a city at dusk, an aurora."""

import math
import random

from canvas import Canvas, clamp01, hex_colour as hx, mix, ramp, reflect_below, sd_circle, smoothstep
from noise import fbm, mountain_line, ridge_line


def _stars(c, rng, count, top, bottom, colour=(1.0, 1.0, 1.0)):
    w = c.width
    for _ in range(count):
        x, y = rng.uniform(0, w), rng.uniform(top, bottom)
        size = rng.choice((1.1, 1.3, 1.6, 2.2))
        c.glow(x, y, size * 1.8, colour, rng.uniform(0.35, 0.95) * (1.0 - 0.5 * (y - top) / (bottom - top)))


def _conifer(c, x, base, height, colour):
    """A fir tree: three stacked triangles on a short trunk."""
    for k in range(3):
        top = base - height + k * height * 0.26
        tier = height * 0.42
        half = height * (0.16 + 0.07 * k)

        def sdf(px, py, top=top, tier=tier, half=half):
            dy = py - top
            side = (abs(px - x) * tier - half * dy) / math.hypot(tier, half)
            return max(side, -dy, dy - tier)
        c.shape((x - half - 2, top - 2, x + half + 2, top + tier + 2), sdf, colour)
    c.box(x, base - height * 0.08, 1.2, height * 0.1, colour)


def sunset():
    w, h = 640, 480
    c = Canvas(w, h)
    horizon = 330.0
    sky = [(0.0, hx("1d1b4a")), (0.35, hx("56296c")), (0.62, hx("c2456b")),
           (0.83, hx("f08a4b")), (1.0, hx("fdd58a"))]
    c.paint(lambda px, py: ramp(sky, py / horizon))

    sun_x, sun_y = 420.0, 292.0
    c.glow(sun_x, sun_y, 330, hx("ff9a50"), 0.35, 1.6)
    c.glow(sun_x, sun_y, 110, hx("ffd9a0"), 0.55, 2.0)
    c.circle(sun_x, sun_y, 40, hx("fff3d6"))

    # thin clouds lit from below
    for y in range(60, 300):
        for x in range(w):
            d = fbm(x / 170.0, y / 13.0, 7, 4)
            band = smoothstep(60, 130, y) * (1.0 - smoothstep(250, 300, y))
            density = smoothstep(0.52, 0.78, d) * band
            if density > 0.0:
                near_sun = math.exp(-((x - sun_x) ** 2 + (y - sun_y) ** 2) / 40000.0)
                col = mix(hx("a8426e"), hx("ffb47a"), clamp01(y / 300.0 + near_sun * 0.6))
                c.over(y * w + x, col, density * 0.6)

    ridges = [  # base y, amplitude, scale, seed, top colour, foot colour
        (300, 36, 190, 3, hx("b26a8e"), hx("8a4a7e")),
        (338, 42, 150, 4, hx("7d3f78"), hx("5a2f66")),
        (378, 48, 120, 5, hx("4a2458"), hx("3a1f4e")),
        (425, 40, 210, 6, hx("24132f"), hx("1a0e24")),
    ]
    for base, amp, scale, seed, top_col, foot_col in ridges:
        def ridge(px, base=base, amp=amp, scale=scale, seed=seed):
            return base - amp * ridge_line(px, seed, scale) + amp * 0.4

        def shade(px, py, ridge=ridge, top_col=top_col, foot_col=foot_col):
            return mix(top_col, foot_col, smoothstep(0, 70, py - ridge(px)))
        c.fill_below(ridge, shade)

    near = ridges[-1]
    def near_ridge(px):
        return near[0] - near[1] * ridge_line(px, near[3], near[2]) + near[1] * 0.4
    for x, height in ((58, 70), (84, 52), (520, 64), (548, 84), (575, 58), (604, 40)):
        _conifer(c, x, near_ridge(x) + 6, height, near[5])

    for bx, by, s in ((250, 150, 9), (272, 162, 7), (231, 168, 6), (300, 140, 5)):
        for sign in (-1, 1):
            c.line(bx, by, bx + sign * s, by - s * 0.45, 1.6, hx("2a1838"))
    return c


def waves():
    w, h = 600, 400
    c = Canvas(w, h)
    sky = [(0.0, hx("f6e7cf")), (0.7, hx("f4cfae")), (1.0, hx("efb99a"))]
    c.paint(lambda px, py: ramp(sky, py / 130.0))
    c.glow(455, 72, 120, hx("ffc9a0"), 0.18)
    c.circle(455, 72, 30, hx("f0846b"))

    colours = [hx("a9d3dc"), hx("7fb8c9"), hx("5a98b4"), hx("3d7a9f"), hx("2a5f86"),
               hx("1c476c"), hx("123352"), hx("0b2540")]
    base = 118.0
    for i, col in enumerate(colours):
        amp = 3.0 + i * 2.6
        k = 0.018 - i * 0.0013
        p = i * 1.7
        spacing = 18 + i * 7

        def ridge(px, base=base, amp=amp, k=k, p=p):
            return (base + amp * math.sin(px * k + p) + amp * 0.45 * math.sin(px * k * 2.3 + p * 1.9)
                    + amp * 0.2 * math.sin(px * k * 5.1 + p * 0.7))

        crest = mix(col, (1.0, 1.0, 1.0), 0.35)

        def shade(px, py, ridge=ridge, col=col, crest=crest):
            d = py - ridge(px)
            return mix(crest, col, smoothstep(0.0, 14.0 + spacing * 0.3, d))
        c.fill_below(ridge, shade)

        # foam along the crest
        for x in range(w):
            top = ridge(x + 0.5)
            for y in range(max(0, int(top) - 1), min(h, int(top) + 4)):
                d = y + 0.5 - top
                a = clamp01(1.0 - abs(d - 0.8) / 1.6) * 0.75
                if a > 0:
                    c.over(y * w + x, (0.98, 0.97, 0.93), a)
        base += spacing
    return c


def skyline():
    w, h = 640, 400
    horizon = 300
    c = Canvas(w, h)
    sky = [(0.0, hx("0b1026")), (0.4, hx("1d2b5a")), (0.62, hx("3d5488")), (0.8, hx("8a6f96")),
           (0.92, hx("e08a63")), (1.0, hx("f6c27a"))]
    c.paint(lambda px, py: ramp(sky, py / horizon))
    rng = random.Random(1403)
    _stars(c, rng, 110, 4, 150)

    mx, my = 118.0, 78.0
    c.glow(mx, my, 90, hx("c8d6ff"), 0.25)
    c.shape((mx - 30, my - 30, mx + 30, my + 30),
            lambda px, py: max(sd_circle(px, py, mx, my, 22), -sd_circle(px, py, mx + 11, my - 6, 19)),
            hx("f6f0d8"))

    # back row: lighter and hazy
    x = -10.0
    while x < w:
        bw = rng.uniform(22, 52)
        bh = rng.uniform(50, 165)
        c.box(x + bw / 2, horizon - bh / 2, bw / 2, bh / 2 + 1,
              lambda px, py: mix(hx("2c3a63"), hx("44476e"), clamp01((py - 150) / 150.0)))
        x += bw + rng.uniform(-4, 6)

    # front row with windows
    x = -6.0
    while x < w:
        bw = rng.uniform(26, 58)
        bh = rng.uniform(35, 120) if rng.random() < 0.8 else rng.uniform(150, 205)
        top = horizon - bh
        c.box(x + bw / 2, horizon - bh / 2, bw / 2, bh / 2 + 1, hx("121829"))
        if rng.random() < 0.3:
            c.line(x + bw / 2, top, x + bw / 2, top - 22, 1.5, hx("121829"))
            c.glow(x + bw / 2, top - 23, 6, hx("ff4a4a"), 0.9)
        for wy in range(int(top) + 8, horizon - 6, 9):
            for wx in range(int(x) + 5, int(x + bw) - 6, 8):
                if rng.random() < 0.32:
                    col = hx("ffd27a") if rng.random() < 0.8 else hx("a7d8ff")
                    c.box(wx + 2, wy + 2.5, 2, 2.5, col, rng.uniform(0.55, 1.0), softness=0.8)
        x += bw + rng.uniform(4, 30)

    reflect_below(c, horizon, 0.55, (0.8, 0.9, 1.15), 1.6, seed=2)
    for y in range(horizon, h, 3):  # faint glints on the water
        for x in range(w):
            v = fbm(x / 30.0, y / 2.0, 33, 2)
            if v > 0.62:
                c.add(y * w + x, hx("ffd9a0"), (v - 0.62) * 0.7)
    return c


def aurora():
    w, h = 640, 360
    horizon = 262
    c = Canvas(w, h)
    sky = [(0.0, hx("03060f")), (0.55, hx("0a1a33")), (1.0, hx("15404f"))]
    c.paint(lambda px, py: ramp(sky, py / horizon))
    rng = random.Random(77)
    _stars(c, rng, 170, 2, 230)

    c.glow(w * 0.55, horizon + 10, 300, hx("1f6a6a"), 0.25, 1.5)

    def curtain(curve, seed, height, brightness):
        green, teal, violet = hx("3dffa0"), hx("2fd6d0"), hx("a070ff")
        for x in range(w):
            base = curve(x + 0.5)
            rays = 0.35 + 0.65 * fbm(x / 4.0, 0.5, seed, 3)
            sweep = smoothstep(0.3, 0.7, fbm(x / 110.0, 3.3, seed + 1, 3))
            strength = rays * (0.15 + 0.85 * sweep) * brightness
            for y in range(0, horizon):
                up = base - (y + 0.5)
                if up > 0:
                    fall = 0.55 * math.exp(-up / height) + 0.45 * math.exp(-up / 9.0)
                else:
                    fall = math.exp(up / 4.0)
                k = strength * fall
                if k > 0.003:
                    t = clamp01(up / (height * 1.8))
                    col = mix(green, teal, clamp01(t * 2.0)) if t < 0.5 else mix(teal, violet, t * 2.0 - 1.0)
                    c.add(y * w + x, col, k)

    curtain(lambda px: 92 + 22 * math.sin(px / 140.0 + 2.0) + 9 * math.sin(px / 51.0), 44, 50.0, 0.35)
    curtain(lambda px: 165 + 30 * math.sin(px / 115.0 + 0.6) + 12 * math.sin(px / 43.0 + 1.3), 41, 85.0, 0.9)

    def far(px):
        return horizon - 14 - 75 * mountain_line(px, 53, 170, 5)

    def near(px):
        return horizon + 4 - 38 * ridge_line(px, 52, 80, 5)

    def far_colour(px, py):
        top = far(px)
        col = mix(hx("22385a"), hx("0c1524"), smoothstep(horizon - 100, horizon, py))
        snow = (1.0 - smoothstep(2.0, 9.0, py - top)) * smoothstep(horizon - 60, horizon - 85, top)
        return mix(col, hx("a9cbd6"), snow * 0.55)

    c.fill_below(far, far_colour)
    c.fill_below(near, hx("04070d"))
    reflect_below(c, horizon, 0.6, (0.85, 1.0, 1.05), 1.8, seed=5)
    return c
