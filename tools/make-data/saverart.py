"""Pictures the saver itself needs: the white bars, the close button in its three
states, the live-picture placeholder and the three replay placeholders."""

import math

from canvas import Canvas, clamp01, hex_colour, mix, sd_box, sd_circle
from font import draw_text, draw_text_centred, text_size
from noise import fbm, value_noise

WHITE = (1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0)


def white_bar():
    """Soft paper white with a faint horizontal grain; symmetric top to bottom because
    the same picture makes the top and the bottom bar."""
    w, h = 512, 64
    c = Canvas(w, h)

    def shade(px, py):
        v = abs(py / h - 0.5) * 2.0          # 0 in the middle, 1 at the top and bottom
        base = 0.972 - 0.018 * v * v
        grain = fbm(px / 90.0, py / 7.0, 11, 4) - 0.5
        fibre = value_noise(px / 40.0, py / 2.5, 12) - 0.5
        k = base + grain * 0.022 + fibre * 0.008
        return (k, k, k * 0.992)

    c.paint(shade)
    return c


# Close button.

BUTTON_W, BUTTON_H = 256, 56
_PILL = (128.0, 28.0, 123.0, 24.0)  # centre x, centre y, half width, half height


def _pill_distance(px, py):
    cx, cy, hw, hh = _PILL
    return sd_box(px, py, cx, cy, hw, hh, hh)


def button(state):
    """state: "normal", "over" or "push"."""
    c = Canvas(BUTTON_W, BUTTON_H, hex_colour("0c0e12"))
    cx, cy, hw, hh = _PILL
    top_y, bottom_y = cy - hh, cy + hh

    if state == "normal":
        top, bottom = hex_colour("56637a"), hex_colour("262d3a")
        rim, rim_alpha = hex_colour("a9b7cc"), 0.55
        text, gloss, text_dy = hex_colour("eef2f7"), 0.16, 0.0
    elif state == "over":
        top, bottom = hex_colour("4cc0ee"), hex_colour("1769a4")
        rim, rim_alpha = hex_colour("d8f3ff"), 0.85
        text, gloss, text_dy = WHITE, 0.22, 0.0
    else:
        top, bottom = hex_colour("0f3352"), hex_colour("1d5f8e")
        rim, rim_alpha = hex_colour("6fa9d2"), 0.45
        text, gloss, text_dy = hex_colour("bcd9ee"), 0.0, 1.5

    if state == "over":
        # halo around the pill
        def halo(px, py):
            d = _pill_distance(px, py)
            return 0.0 if d < 0 else math.exp(-d / 1.6)
        w = BUTTON_W
        for y in range(BUTTON_H):
            for x in range(w):
                k = halo(x + 0.5, y + 0.5)
                if k > 0.004:
                    c.over(y * w + x, hex_colour("7fd8ff"), 0.7 * k)

    def body(px, py):
        t = clamp01((py - top_y) / (bottom_y - top_y))
        return mix(top, bottom, t)

    c.shape((0, 0, BUTTON_W, BUTTON_H), _pill_distance, body)

    if state == "push":
        # inset: a shadow along the inner top edge
        w = BUTTON_W
        for y in range(BUTTON_H):
            for x in range(w):
                d = -_pill_distance(x + 0.5, y + 0.5)
                if d > 0:
                    depth = math.exp(-d / 4.0) * (0.55 + 0.45 * clamp01((cy - (y + 0.5)) / hh + 0.5))
                    c.over(y * w + x, hex_colour("04101c"), 0.75 * depth)
    else:
        # glossy upper half
        c.shape((0, 0, BUTTON_W, cy),
                lambda px, py: sd_box(px, py, cx, cy - hh * 0.5 + 1, hw - 10, hh * 0.5 - 3, hh * 0.5 - 3),
                WHITE, gloss, softness=3.0)

    # rim: a thin ring just inside the pill's edge
    c.shape((0, 0, BUTTON_W, BUTTON_H),
            lambda px, py: abs(_pill_distance(px, py) + 1.0) - 0.7, rim, rim_alpha)

    # a drawn cross, then the word
    caption = "CLOSE"
    scale = 4
    tw, th = text_size(caption, scale)
    cross, gap = 18.0, 13.0
    left = cx - (cross + gap + tw) / 2.0
    x = left + cross + gap
    y = cy - th / 2.0 + text_dy
    mx, my, r = left + cross / 2.0, cy + text_dy, cross / 2.0 - 1.5
    for dx, dy, colour, alpha in ((1, 2, BLACK, 0.45), (0, 0, text, 1.0)):
        c.line(mx - r + dx, my - r + dy, mx + r + dx, my + r + dy, 4.2, colour, alpha)
        c.line(mx - r + dx, my + r + dy, mx + r + dx, my - r + dy, 4.2, colour, alpha)
        draw_text(c, caption, x + dx, y + dy, scale, colour, alpha)
    return c


# Placeholders of the video layers.

CARD_W, CARD_H = 320, 240


def _card_background(c, centre, edge, seed):
    w, h = c.width, c.height

    def shade(px, py):
        dx, dy = (px - w * 0.5) / w, (py - h * 0.45) / h
        t = clamp01(math.sqrt(dx * dx + dy * dy) * 1.6)
        col = mix(centre, edge, t * t)
        scan = 0.97 if int(py) % 3 == 0 else 1.0
        n = 1.0 + (fbm(px / 40.0, py / 40.0, seed, 3) - 0.5) * 0.08
        return (col[0] * scan * n, col[1] * scan * n, col[2] * scan * n)

    c.paint(shade)


def _frame(c, colour, alpha):
    """A thin rounded frame inset from the card's edge."""
    w, h = c.width, c.height
    c.shape((0, 0, w, h), lambda px, py: abs(sd_box(px, py, w / 2, h / 2, w / 2 - 8, h / 2 - 8, 10)) - 0.8,
            colour, alpha)


def live_placeholder():
    c = Canvas(CARD_W, CARD_H)
    _card_background(c, hex_colour("26303f"), hex_colour("0a0d13"), 21)
    _frame(c, hex_colour("7d8ba0"), 0.45)

    # "LIVE" tag with a red dot
    c.box(47, 29, 28, 11, hex_colour("323c4c"), 0.9, radius=6)
    c.circle(31, 29, 4.5, hex_colour("ff4d5e"))
    c.glow(31, 29, 12, hex_colour("ff4d5e"), 0.35)
    draw_text(c, "LIVE", 40, 22, 2, hex_colour("e9eef5"))

    # camera body, lens and viewfinder, in outline
    stroke = hex_colour("9fb1c7")
    bx, by, bw, bh = 160.0, 106.0, 58.0, 38.0
    c.shape((bx - 80, by - 70, bx + 80, by + 60),
            lambda px, py: abs(sd_box(px, py, bx, by, bw, bh, 10)) - 2.6, stroke)
    c.shape((bx - 40, by - 60, bx + 40, by - 30),
            lambda px, py: max(abs(sd_box(px, py, bx - 18, by - bh - 7, 16, 8, 4)) - 2.6, py - (by - bh)),
            stroke)
    c.shape((bx - 40, by - 40, bx + 40, by + 40),
            lambda px, py: abs(sd_circle(px, py, bx, by + 2, 22)) - 2.6, stroke)
    c.circle(bx, by + 2, 11, hex_colour("34465c"))
    c.circle(bx - 4, by - 2, 3.5, hex_colour("c7d6e8"), 0.7)
    c.circle(bx + 40, by - 22, 4, hex_colour("ff8a4d"), 0.9)

    # the slash: a dark gap, then the red stroke
    ax, ay, ex, ey = bx - 70, by + 58, bx + 70, by - 58
    c.line(ax, ay, ex, ey, 13, hex_colour("141a24"))
    c.line(ax, ay, ex, ey, 6, hex_colour("f25c6e"))

    draw_text_centred(c, "NO CAMERA", 160, 200, 3, hex_colour("dbe4ef"),
                      shadow=(1, 2, BLACK, 0.6))
    return c


_TAPE_THEMES = {
    6: ("2fc4b2", "123a3f", "071318"),
    9: ("f4a942", "45301a", "140d08"),
    12: ("a88bf0", "2c2350", "0d0a18"),
}


def _cassette(c, cx, cy, accent):
    """A small cassette: shell, label strip, window and two reels."""
    shell = hex_colour("1a1f29")
    c.box(cx + 2, cy + 3, 62, 40, BLACK, 0.45, radius=8, softness=4)
    c.box(cx, cy, 62, 40, shell, radius=7)
    c.shape((cx - 70, cy - 50, cx + 70, cy + 50),
            lambda px, py: abs(sd_box(px, py, cx, cy, 62, 40, 7)) - 1.2, hex_colour("5b6679"))
    c.box(cx, cy - 8, 52, 22, accent, 0.95, radius=4)
    c.box(cx, cy - 8, 34, 9, hex_colour("0d1117"), radius=8)
    for rx in (cx - 21, cx + 21):
        c.circle(rx, cy - 8, 7.5, hex_colour("e8ecf2"))
        c.circle(rx, cy - 8, 3.0, hex_colour("0d1117"))
    # trapezoid at the bottom of the shell
    c.shape((cx - 45, cy + 15, cx + 45, cy + 42),
            lambda px, py: max(abs(px - cx) - 38 + (py - (cy + 22)) * 0.6, abs(py - (cy + 30)) - 9),
            hex_colour("2a3140"))
    for hx in (cx - 22, cx + 22):
        c.circle(hx, cy + 31, 3, hex_colour("0d1117"))


def tape_placeholder(seconds):
    accent_hex, centre_hex, edge_hex = _TAPE_THEMES[seconds]
    accent = hex_colour(accent_hex)
    c = Canvas(CARD_W, CARD_H)
    _card_background(c, hex_colour(centre_hex), hex_colour(edge_hex), 30 + seconds)
    w, h = c.width, c.height

    # a soft diagonal band of the card's colour
    def band(px, py):
        d = abs((px - 0.55 * w) * 0.55 + (py - 0.5 * h) * 0.84) - 42
        return d
    c.shape((0, 0, w, h), band, accent, 0.10, softness=30)
    _frame(c, accent, 0.5)

    draw_text(c, "REPLAY", 26, 24, 3, hex_colour("eef2f7"))
    _cassette(c, 92, 122, accent)

    digits = str(seconds)
    scale = 13 if len(digits) == 1 else 10
    tw, th = text_size(digits, scale)
    nx = 232 - tw / 2.0
    ny = 64
    c.glow(232, ny + th / 2, 80, accent, 0.18)
    draw_text(c, digits, nx + 3, ny + 4, scale, BLACK, 0.5)
    draw_text(c, digits, nx, ny, scale, accent)
    draw_text_centred(c, "SEC", 232, ny + th + 20, 3, hex_colour("dbe4ef"))

    # a timeline of twelve ticks, the first `seconds` of them lit
    for i in range(12):
        x = 34 + i * 22.8
        lit = i < seconds
        c.box(x, 208, 8, 4, accent if lit else hex_colour("3a4252"), 1.0 if lit else 0.8, radius=2)
    return c
