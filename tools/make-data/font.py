"""The project's own pixel font: 5 x 7 capitals, digits and a few signs.

Each glyph is a list of rows, '#' for a lit cell. Text is drawn by scaling the cells
to squares of `scale` pixels and anti-aliasing their edges by supersampling.
"""

GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    "-": ["....", "....", "....", "####", "....", "....", "...."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    ".": ["..", "..", "..", "..", "..", "##", "##"],
    ":": ["..", "##", "##", "..", "##", "##", ".."],
    "/": ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."],
    " ": ["...", "...", "...", "...", "...", "...", "..."],
    # A close cross, wider than a letter.
    "x": ["#.....#", ".#...#.", "..#.#..", "...#...", "..#.#..", ".#...#.", "#.....#"],
}

ROWS = 7
SPACING = 1  # empty cells between glyphs


def text_cells(text):
    """Lit cells of a text as (column, row) pairs and its width in cells."""
    cells = []
    column = 0
    for i, ch in enumerate(text):
        glyph = GLYPHS[ch]
        for row, line in enumerate(glyph):
            for col, mark in enumerate(line):
                if mark == "#":
                    cells.append((column + col, row))
        column += len(glyph[0])
        if i + 1 < len(text):
            column += SPACING
    return cells, column


def text_size(text, scale):
    _, columns = text_cells(text)
    return columns * scale, ROWS * scale


def draw_text(canvas, text, x, y, scale, colour, alpha=1.0, samples=4):
    """Draw text with its top-left corner at (x, y); a cell is scale x scale pixels."""
    cells, columns = text_cells(text)
    lit = set(cells)
    w = canvas.width
    x0, y0 = int(x) - 1, int(y) - 1
    x1, y1 = int(x + columns * scale) + 2, int(y + ROWS * scale) + 2
    step = 1.0 / samples
    offsets = [(i + 0.5) * step for i in range(samples)]
    total = float(samples * samples)
    for py in range(max(0, y0), min(canvas.height, y1)):
        for px in range(max(0, x0), min(w, x1)):
            hits = 0
            for oy in offsets:
                row = int((py + oy - y) // scale)
                for ox in offsets:
                    if (int((px + ox - x) // scale), row) in lit:
                        hits += 1
            if hits:
                canvas.over(py * w + px, colour, alpha * hits / total)


def draw_text_centred(canvas, text, cx, cy, scale, colour, alpha=1.0, shadow=None):
    """Draw text centred on (cx, cy); shadow is an optional (dx, dy, colour, alpha)."""
    tw, th = text_size(text, scale)
    x, y = cx - tw / 2.0, cy - th / 2.0
    if shadow is not None:
        dx, dy, shadow_colour, shadow_alpha = shadow
        draw_text(canvas, text, x + dx, y + dy, scale, shadow_colour, shadow_alpha)
    draw_text(canvas, text, x, y, scale, colour, alpha)
