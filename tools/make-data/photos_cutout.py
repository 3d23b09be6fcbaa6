"""Pictures with a single subject: a stylised flower, and two cut-outs with transparent
surroundings (a glowing star and a ringed planet) that let lower layers show through."""

import math
import random

from canvas import Canvas, clamp01, hex_colour as hx, mix, ramp, sd_polygon, smoothstep
from noise import fbm


def _ellipse_distance(u, v, a, b):
    """Approximate signed distance to an ellipse with half axes a (along u) and b."""
    k = math.hypot(u / a, v / b)
    if k == 0.0:
        return -min(a, b)
    # scale the implicit value by the gradient length for a distance-like value
    grad = math.hypot(u / (a * a), v / (b * b)) / k
    return (k - 1.0) / max(grad, 1e-6) if k > 0.5 else (k - 1.0) * min(a, b)


def flower():
    w, h = 360, 540
    c = Canvas(w, h)
    back = [(0.0, hx("e3f1ea")), (0.6, hx("f3ece0")), (1.0, hx("f6dfcc"))]
    c.paint(lambda px, py: ramp(back, py / h))
    rng = random.Random(88)
    for _ in range(16):
        c.glow(rng.uniform(0, w), rng.uniform(0, h), rng.uniform(20, 60),
               rng.choice((hx("ffffff"), hx("ffe4ec"), hx("e4fff2"))), 0.25)

    fx, fy = 182.0, 196.0
    # stem: a quadratic curve from the bottom edge to the flower
    p0, p1, p2 = (200.0, 545.0), (150.0, 380.0), (fx, fy + 20)
    stem = hx("4f8a4b")
    previous = p0
    for i in range(1, 41):
        t = i / 40.0
        x = (1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0]
        y = (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1]
        c.line(previous[0], previous[1], x, y, 7.5 - 2.0 * t, stem)
        previous = (x, y)

    def leaf(bx, by, angle, length, width):
        ca, sa = math.cos(angle), math.sin(angle)
        dark, light = hx("3d7a3f"), hx("8cc46e")

        def sdf(px, py):
            dx, dy = px - bx, py - by
            u = dx * ca + dy * sa
            v = -dx * sa + dy * ca
            if u < 0 or u > length:
                return min(math.hypot(u, v), math.hypot(u - length, v)) + 0.01
            half = width * math.sin(math.pi * u / length) ** 0.8
            return abs(v) - half

        def colour(px, py):
            dx, dy = px - bx, py - by
            u = dx * ca + dy * sa
            v = -dx * sa + dy * ca
            col = mix(dark, light, clamp01(u / length) * 0.6 + (0.3 if v < 0 else 0.0))
            vein = math.exp(-(v / 1.2) ** 2) * (0.3 if 4 < u < length - 6 else 0.0)
            return mix(col, hx("d8f0c0"), vein)
        reach = length + width
        c.shape((bx - reach, by - reach, bx + reach, by + reach), sdf, colour)

    leaf(163, 400, -2.6, 92, 20)
    leaf(171, 330, -0.55, 80, 17)

    def petals(count, length, width, offset, rotation, inner, outer, shade):
        for i in range(count):
            angle = rotation + i * 2 * math.pi / count
            ca, sa = math.cos(angle), math.sin(angle)
            pcx, pcy = fx + ca * offset, fy + sa * offset

            def sdf(px, py, pcx=pcx, pcy=pcy, ca=ca, sa=sa):
                dx, dy = px - pcx, py - pcy
                return _ellipse_distance(dx * ca + dy * sa, -dx * sa + dy * ca, length, width)

            def colour(px, py, pcx=pcx, pcy=pcy, ca=ca, sa=sa):
                dx, dy = px - pcx, py - pcy
                u = dx * ca + dy * sa
                v = -dx * sa + dy * ca
                t = clamp01((u + length) / (2 * length))
                col = mix(inner, outer, t)
                vein = math.exp(-(v / 1.3) ** 2) * 0.18 * (1 - t)
                edge = 1.0 - 0.12 * (v / width) ** 2
                k = shade * edge * (1.0 - vein)
                return (col[0] * k, col[1] * k, col[2] * k)
            reach = offset + length + 4
            c.shape((fx - reach, fy - reach, fx + reach, fy + reach), sdf, colour)

    c.glow(fx + 4, fy + 8, 150, hx("b05a6a"), 0.10)
    petals(10, 62, 24, 56, 0.314, hx("e0456f"), hx("ff9fb8"), 0.88)
    petals(10, 54, 21, 46, 0.0, hx("f0567f"), hx("ffc1d0"), 1.0)
    petals(8, 30, 14, 26, 0.2, hx("f76d8e"), hx("ffd6df"), 1.03)

    c.circle(fx, fy, 24, hx("d9822b"))
    c.circle(fx - 2, fy - 2, 20, hx("f7b733"))
    golden = math.pi * (3.0 - math.sqrt(5.0))
    for i in range(70):
        r = 1.9 * math.sqrt(i + 0.5) * 1.05
        a = i * golden
        c.circle(fx + r * math.cos(a), fy + r * math.sin(a), 1.2, hx("8a4b12"), 0.55)
    return c


def star():
    size = 384
    c = Canvas(size, size, (0.0, 0.0, 0.0), alpha=0.0)
    c.matte = hx("ffc24a")
    cx, cy = size / 2.0, size / 2.0 + 8
    c.glow(cx, cy, 186, hx("ffc24a"), 0.7, 2.6)
    c.glow(cx, cy, 120, hx("fff0b0"), 0.35, 2.0)

    outer, inner, round_by = 150.0, 62.0, 7.0
    points = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = (outer if i % 2 == 0 else inner) - round_by
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    light_side, dark_side = hx("ffe27a"), hx("f0a020")

    def colour(px, py):
        dx, dy = px - cx, py - cy
        dist = math.hypot(dx, dy)
        angle = math.atan2(dy, dx) + math.pi / 2
        sector = 2 * math.pi / 5
        offset = (angle + sector / 2) % sector - sector / 2  # angle from the nearest arm's axis
        across = dist * math.sin(offset)
        side = smoothstep(-0.8, 0.8, across)
        base = mix(light_side, dark_side, side)
        glow = 1.0 + 0.25 * math.exp(-(dist / 40.0) ** 2)
        return (min(1.0, base[0] * glow), min(1.0, base[1] * glow), min(1.0, base[2] * glow))

    pad = outer + 4
    c.shape((cx - pad, cy - pad, cx + pad, cy + pad), lambda px, py: sd_polygon(px, py, points) - round_by,
            colour)
    c.shape((cx - pad, cy - pad, cx + pad, cy + pad),
            lambda px, py: abs(sd_polygon(px, py, points) - round_by + 2.5) - 0.9, hx("fff8dc"), 0.55)
    return c


def planet():
    size = 320
    c = Canvas(size, size, (0.0, 0.0, 0.0), alpha=0.0)
    c.matte = hx("9fd8ff")
    cx, cy, radius = 160.0, 160.0, 92.0
    tilt = -0.38
    ct, st = math.cos(tilt), math.sin(tilt)
    ring_a, ring_b = 152.0, 40.0
    ring_inner, ring_outer = 0.70, 0.99

    def ring_params(px, py):
        dx, dy = px - cx, py - cy
        u = dx * ct + dy * st
        v = -dx * st + dy * ct
        return math.hypot(u / ring_a, v / ring_b), v

    def draw_ring(front):
        for y in range(size):
            for x in range(size):
                k, v = ring_params(x + 0.5, y + 0.5)
                if (v > 0) != front or k < ring_inner - 0.02 or k > ring_outer + 0.02:
                    continue
                edge_px = min(k - ring_inner, ring_outer - k) * ring_b
                cov = clamp01(edge_px + 0.5)
                bands = 0.82 + 0.18 * math.sin(k * 95.0) * math.sin(k * 31.0)
                gap = 0.2 if 0.86 < k < 0.88 else 1.0
                col = mix(hx("f1e2c0"), hx("b8a48a"), clamp01((k - ring_inner) / (ring_outer - ring_inner)))
                c.over(y * size + x, col, cov * 0.95 * bands * gap)

    # atmosphere halo, then the back half of the ring, the sphere, the front half
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius
            if -2.0 < d < 40.0:
                c.over(y * size + x, hx("9fd8ff"), 0.55 * math.exp(-max(d, 0.0) / 7.0))
    draw_ring(front=False)

    lx, ly, lz = -0.55, -0.55, 0.63
    norm = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / norm, ly / norm, lz / norm
    bands = [(0.0, hx("f3e3c3")), (0.2, hx("e0b98a")), (0.35, hx("c98b5e")), (0.5, hx("f0dcc0")),
             (0.62, hx("b9d3df")), (0.78, hx("d9a777")), (1.0, hx("f3e3c3"))]
    for y in range(int(cy - radius - 2), int(cy + radius + 3)):
        for x in range(int(cx - radius - 2), int(cx + radius + 3)):
            dx, dy = (x + 0.5 - cx) / radius, (y + 0.5 - cy) / radius
            d = math.hypot(dx, dy)
            cov = clamp01((1.0 - d) * radius + 0.5)
            if cov <= 0.0:
                continue
            nz = math.sqrt(max(0.0, 1.0 - dx * dx - dy * dy))
            lat = dx * st + dy * ct  # latitude across the tilted bands
            turb = fbm(dx * 3.0, lat * 9.0, 61, 3) - 0.5
            col = ramp(bands, clamp01(lat * 0.5 + 0.5 + turb * 0.08))
            diffuse = max(0.0, dx * lx + dy * ly + nz * lz)
            k = 0.18 + 0.95 * diffuse
            rim = math.exp(-nz / 0.12) * 0.5
            shaded = (col[0] * k + 0.62 * rim, col[1] * k + 0.85 * rim, col[2] * k + rim)
            c.over(y * size + x, (min(1.0, shaded[0]), min(1.0, shaded[1]), min(1.0, shaded[2])), cov)

    draw_ring(front=True)
    return c
