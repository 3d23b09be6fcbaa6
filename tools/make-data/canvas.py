"""A small floating-point RGBA canvas with anti-aliased drawing.

Colours are (r, g, b) tuples on 0..1. The canvas stores premultiplied colour and
coverage (alpha), so layered soft shapes compose correctly and a picture with
transparent surroundings can be written out as PNG. Coordinates are pixels with
the origin at the top-left corner; pixel (x, y) has its centre at (x + 0.5, y + 0.5).
"""

import math


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def mix(a, b, t):
    """Linear blend of two colours."""
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def hex_colour(text):
    text = text.lstrip("#")
    return (int(text[0:2], 16) / 255.0, int(text[2:4], 16) / 255.0, int(text[4:6], 16) / 255.0)


def ramp(stops, t):
    """Colour at t on a gradient given as [(position, colour), ...] in rising order."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 1.0)
    return stops[-1][1]


def smoothstep(e0, e1, x):
    t = clamp01((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def coverage(distance, softness=1.0):
    """Pixel coverage of a shape from a signed distance in pixels (negative inside)."""
    return clamp01(0.5 - distance / softness)


# Signed distance functions, all in pixels, negative inside.

def sd_circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def sd_box(px, py, cx, cy, hw, hh, radius=0.0):
    """Box centred at (cx, cy) with half sizes hw, hh and rounded corners."""
    qx = abs(px - cx) - hw + radius
    qy = abs(py - cy) - hh + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def sd_segment(px, py, ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    h = 0.0 if length2 == 0 else clamp01(((px - ax) * dx + (py - ay) * dy) / length2)
    return math.hypot(px - ax - dx * h, py - ay - dy * h) - half_width


class Canvas:
    def __init__(self, width, height, colour=(0.0, 0.0, 0.0), alpha=1.0):
        self.width = width
        self.height = height
        n = width * height
        self.r = [colour[0] * alpha] * n
        self.g = [colour[1] * alpha] * n
        self.b = [colour[2] * alpha] * n
        self.a = [alpha] * n

    # Whole-canvas operations.

    def paint(self, fn):
        """Replace every pixel by the opaque colour fn(x, y) taken at the pixel centre."""
        w = self.width
        r, g, b, a = self.r, self.g, self.b, self.a
        for y in range(self.height):
            py = y + 0.5
            row = y * w
            for x in range(w):
                c = fn(x + 0.5, py)
                i = row + x
                r[i], g[i], b[i], a[i] = c[0], c[1], c[2], 1.0

    def modulate(self, fn):
        """Multiply every pixel's colour by the factor fn(x, y) (a float or an (r, g, b) tuple)."""
        w = self.width
        r, g, b = self.r, self.g, self.b
        for y in range(self.height):
            py = y + 0.5
            row = y * w
            for x in range(w):
                f = fn(x + 0.5, py)
                i = row + x
                if isinstance(f, tuple):
                    r[i] *= f[0]
                    g[i] *= f[1]
                    b[i] *= f[2]
                else:
                    r[i] *= f
                    g[i] *= f
                    b[i] *= f

    # Compositing one pixel.

    def over(self, i, colour, alpha):
        """Composite colour with alpha over pixel index i."""
        if alpha <= 0.0:
            return
        if alpha > 1.0:
            alpha = 1.0
        k = 1.0 - alpha
        self.r[i] = colour[0] * alpha + self.r[i] * k
        self.g[i] = colour[1] * alpha + self.g[i] * k
        self.b[i] = colour[2] * alpha + self.b[i] * k
        self.a[i] = alpha + self.a[i] * k

    def add(self, i, colour, amount):
        """Add light to pixel index i (screen-like glow, kept within range on output)."""
        self.r[i] += colour[0] * amount
        self.g[i] += colour[1] * amount
        self.b[i] += colour[2] * amount
        a = self.a[i] + amount
        self.a[i] = a if a < 1.0 else 1.0

    # Shapes.

    def _box_range(self, x0, y0, x1, y1):
        xa = max(0, int(math.floor(x0)))
        ya = max(0, int(math.floor(y0)))
        xb = min(self.width, int(math.ceil(x1)) + 1)
        yb = min(self.height, int(math.ceil(y1)) + 1)
        return xa, ya, xb, yb

    def shape(self, bounds, sdf, colour, alpha=1.0, softness=1.0):
        """Fill the shape sdf(px, py) < 0 within bounds (x0, y0, x1, y1).

        colour may be a tuple or a function (px, py) -> colour."""
        xa, ya, xb, yb = self._box_range(*bounds)
        w = self.width
        varying = callable(colour)
        for y in range(ya, yb):
            py = y + 0.5
            for x in range(xa, xb):
                px = x + 0.5
                cov = coverage(sdf(px, py), softness)
                if cov > 0.0:
                    self.over(y * w + x, colour(px, py) if varying else colour, cov * alpha)

    def circle(self, cx, cy, radius, colour, alpha=1.0, softness=1.0):
        pad = radius + softness + 1
        self.shape((cx - pad, cy - pad, cx + pad, cy + pad),
                   lambda px, py: sd_circle(px, py, cx, cy, radius), colour, alpha, softness)

    def box(self, cx, cy, hw, hh, colour, alpha=1.0, radius=0.0, softness=1.0):
        pad = softness + 1
        self.shape((cx - hw - pad, cy - hh - pad, cx + hw + pad, cy + hh + pad),
                   lambda px, py: sd_box(px, py, cx, cy, hw, hh, radius), colour, alpha, softness)

    def line(self, ax, ay, bx, by, width, colour, alpha=1.0):
        hw = width * 0.5
        pad = hw + 2
        self.shape((min(ax, bx) - pad, min(ay, by) - pad, max(ax, bx) + pad, max(ay, by) + pad),
                   lambda px, py: sd_segment(px, py, ax, ay, bx, by, hw), colour, alpha)

    def glow(self, cx, cy, radius, colour, strength=1.0, falloff=2.0):
        """Add a soft round light that fades to nothing at radius."""
        xa, ya, xb, yb = self._box_range(cx - radius, cy - radius, cx + radius, cy + radius)
        w = self.width
        inv = 1.0 / radius
        for y in range(ya, yb):
            dy = (y + 0.5 - cy) * inv
            for x in range(xa, xb):
                dx = (x + 0.5 - cx) * inv
                d2 = dx * dx + dy * dy
                if d2 < 1.0:
                    self.add(y * w + x, colour, strength * (1.0 - d2) ** falloff)

    def fill_below(self, ridge, colour, alpha=1.0, x0=0, x1=None):
        """Fill everything below the curve y = ridge(x), anti-aliased along the curve.

        colour may be a function (px, py) -> colour."""
        x1 = self.width if x1 is None else x1
        w = self.width
        varying = callable(colour)
        for x in range(max(0, x0), min(w, x1)):
            px = x + 0.5
            top = ridge(px)
            start = max(0, int(math.floor(top - 1)))
            for y in range(start, self.height):
                cov = clamp01(y + 1.0 - top)
                if cov > 0.0:
                    self.over(y * w + x, colour(px, y + 0.5) if varying else colour, cov * alpha)

    # Output.

    def to_rgb_bytes(self, dither_seed=1):
        """Rows top-down, 3 bytes per pixel, with a small ordered dither against banding."""
        return self._quantise(False, dither_seed)

    def to_rgba_bytes(self, matte=(0.0, 0.0, 0.0), dither_seed=1):
        """Rows top-down, straight (not premultiplied) RGBA; fully transparent pixels take
        the matte colour so that filtering at the edges does not pull in black."""
        return self._quantise(True, dither_seed, matte)

    def _quantise(self, with_alpha, dither_seed, matte=(0.0, 0.0, 0.0)):
        out = bytearray()
        w = self.width
        r, g, b, a = self.r, self.g, self.b, self.a
        for y in range(self.height):
            row = y * w
            for x in range(w):
                i = row + x
                d = _dither(x, y, dither_seed)
                alpha = a[i]
                if with_alpha:
                    if alpha > 1.0 / 512.0:
                        cr, cg, cb = r[i] / alpha, g[i] / alpha, b[i] / alpha
                    else:
                        cr, cg, cb = matte
                    out.append(_byte(cr, d))
                    out.append(_byte(cg, d))
                    out.append(_byte(cb, d))
                    out.append(_byte(alpha, d))
                else:
                    out.append(_byte(r[i], d))
                    out.append(_byte(g[i], d))
                    out.append(_byte(b[i], d))
        return bytes(out)


_BAYER4 = (0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5)


def _dither(x, y, seed):
    return (_BAYER4[((y + seed) & 3) * 4 + ((x + seed) & 3)] + 0.5) / 16.0 - 0.5


def _byte(v, d):
    q = int(math.floor(v * 255.0 + 0.5 + d * 0.9))
    return 0 if q < 0 else 255 if q > 255 else q


def sd_polygon(px, py, points):
    """Signed distance to a closed polygon given as [(x, y), ...] (any winding)."""
    best = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[i - 1]
        ex, ey = bx - ax, by - ay
        wx, wy = px - ax, py - ay
        length2 = ex * ex + ey * ey
        h = clamp01((wx * ex + wy * ey) / length2) if length2 else 0.0
        dx, dy = wx - ex * h, wy - ey * h
        d2 = dx * dx + dy * dy
        if d2 < best:
            best = d2
        # crossing test for the inside flag
        if (ay > py) != (by > py) and px < ax + (py - ay) * ex / ey:
            inside = not inside
    d = math.sqrt(best)
    return -d if inside else d


def reflect_below(canvas, horizon, darken, tint, ripple, seed=0):
    """Mirror the picture above `horizon` into the rows below it, like still water:
    each row is shifted sideways by a small ripple and darkened towards the bottom."""
    w, h = canvas.width, canvas.height
    r, g, b = canvas.r[:], canvas.g[:], canvas.b[:]
    for y in range(horizon, h):
        depth = (y - horizon) / float(max(1, h - horizon))
        src_y = 2 * horizon - y - 1
        if src_y < 0:
            src_y = 0
        shift = ripple * (1.0 + depth * 2.0) * (0.6 * math.sin(y * 0.3 + seed) + 0.4 * math.sin(y * 0.11 + 2.0 * seed))
        k = darken * (1.0 - 0.35 * depth) / 3.0
        row = src_y * w
        for x in range(w):
            i = y * w + x
            sr = sg = sb = 0.0
            for spread in (-1.5, 0.0, 1.5):  # a little horizontal blur
                sx = int(x + shift + spread * (1.0 + depth))
                j = row + (0 if sx < 0 else w - 1 if sx >= w else sx)
                sr += r[j]
                sg += g[j]
                sb += b[j]
            canvas.r[i] = sr * k * tint[0]
            canvas.g[i] = sg * k * tint[1]
            canvas.b[i] = sb * k * tint[2]
            canvas.a[i] = 1.0
