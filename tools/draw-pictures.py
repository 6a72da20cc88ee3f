#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Fotarel's pictures: the folder button picture, the maker's logo and the program icon.

Only Python's standard library is used, so anyone can redraw them. The PNGs are committed;
run this again after changing a drawing:  python3 tools/draw-pictures.py

Every picture is a list of shapes in its own design units. A shape either covers a point or
not; an outlined shape paints its rim (points within `width` of its edge) in the outline
colour. Small pictures are sampled once per pixel centre so that they stay crisp in 16
colours; the logo and the 48-pixel icon are sampled 4 x 4 per pixel and averaged.
"""

import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent


# ---- shapes ---------------------------------------------------------------------------------

class Shape:
    def __init__(self, fill, outline=None, width=1.0):
        self.fill, self.outline, self.width = fill, outline, width

    def colour_at(self, x, y):
        if not self.covers(x, y):
            return None
        if self.outline is not None:
            w = self.width
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7), (-0.7, 0.7),
                           (0.7, -0.7), (-0.7, -0.7)):
                if not self.covers(x + dx * w, y + dy * w):
                    return self.outline
        return self.fill


class Polygon(Shape):
    def __init__(self, points, fill, outline=None, width=1.0):
        super().__init__(fill, outline, width)
        self.points = points

    def covers(self, x, y):
        inside = False
        pts = self.points
        for (x1, y1), (x2, y2) in zip(pts, pts[1:] + pts[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                inside = not inside
        return inside

    def svg(self):
        return "polygon", {"points": " ".join(f"{x:g},{y:g}" for x, y in self.points)}


def Rect(x, y, w, h, fill, outline=None, width=1.0):
    return Polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], fill, outline, width)


class Circle(Shape):
    def __init__(self, cx, cy, r, fill, outline=None, width=1.0):
        super().__init__(fill, outline, width)
        self.cx, self.cy, self.r = cx, cy, r

    def covers(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.r ** 2

    def svg(self):
        return "circle", {"cx": f"{self.cx:g}", "cy": f"{self.cy:g}", "r": f"{self.r:g}"}


class Stroke(Shape):
    """A polyline drawn with a round pen of diameter `pen`."""

    def __init__(self, points, pen, fill):
        super().__init__(fill)
        self.points, self.pen = points, pen

    def covers(self, x, y):
        limit = (self.pen / 2) ** 2
        for (x1, y1), (x2, y2) in zip(self.points, self.points[1:]):
            dx, dy = x2 - x1, y2 - y1
            length = dx * dx + dy * dy
            t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length))
            if (x - x1 - t * dx) ** 2 + (y - y1 - t * dy) ** 2 <= limit:
                return True
        return False

    def svg(self):
        return "polyline", {"points": " ".join(f"{x:.2f},{y:.2f}" for x, y in self.points)}


def arc(cx, cy, r, start, end, steps=24):
    """Points on a circle, angles in degrees, 0 pointing right and 90 pointing down."""
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + r * math.sin(math.radians(start + (end - start) * i / steps)))
            for i in range(steps + 1)]


# ---- rendering and PNG output ---------------------------------------------------------------

def render(shapes, width, height, scale, samples, background):
    """RGBA rows; `background` None means transparent."""
    rows = []
    n = samples * samples
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / scale
                    y = (py + (sy + 0.5) / samples) / scale
                    colour = background
                    for shape in shapes:
                        c = shape.colour_at(x, y)
                        if c is not None:
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 255
            alpha = acc[3] / n
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                k = 255 / acc[3]
                row.append((round(acc[0] * k), round(acc[1] * k), round(acc[2] * k), round(alpha)))
        rows.append(row)
    return rows


def chunk(tag, data):
    return (struct.pack(">I", len(data)) + tag + data
            + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))


def png(width, height, bit_depth, colour_type, raw_rows, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    data = b"".join(b"\0" + row for row in raw_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
            + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b""))


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))


def palette_png(rows, palette):
    """An indexed PNG of at most 256 colours; 4 bits per pixel when 16 are enough.
    Fully transparent pixels take a transparent entry, added when needed."""
    palette = list(palette)
    transparent = any(p[3] == 0 for row in rows for p in row)
    if transparent:
        palette.insert(0, (0, 0, 0, 0))
    depth = 4 if len(palette) <= 16 else 8
    cache = {}
    raw = []
    for row in rows:
        indices = []
        for p in row:
            if p[3] == 0:
                indices.append(0)
                continue
            if p[:3] not in cache:
                cache[p[:3]] = nearest(palette, p[:3] + (255,))
            indices.append(cache[p[:3]])
        if depth == 4:
            indices += [0] * (len(indices) % 2)
            raw.append(bytes(a << 4 | b for a, b in zip(indices[::2], indices[1::2])))
        else:
            raw.append(bytes(indices))
    plte = chunk(b"PLTE", b"".join(bytes(p[:3]) for p in palette))
    trns = chunk(b"tRNS", b"\0") if transparent else b""
    return png(len(rows[0]), len(rows), depth, 3, raw, plte + trns)


def rgba_png(rows):
    return png(len(rows[0]), len(rows), 8, 6, [bytes(c for p in row for c in p) for row in rows])


def reduced_palette(rows, limit=256):
    """The colours of an antialiased picture, rounded coarser until at most `limit` remain."""
    for step in (1, 4, 8, 16, 32):
        colours = sorted({tuple(min(255, round(c / step) * step) for c in p[:3]) + (255,)
                          for row in rows for p in row if p[3]})
        if len(colours) <= limit:
            return colours
    raise ValueError("too many colours")


def svg(shapes, size):
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
           f'viewBox="0 0 {size} {size}">']
    for i, shape in enumerate(shapes):
        tag, attrs = shape.svg()
        geometry = " ".join(f'{k}="{v}"' for k, v in attrs.items())
        hexfill = "#%02x%02x%02x" % shape.fill
        if isinstance(shape, Stroke):
            out.append(f'  <{tag} {geometry} fill="none" stroke="{hexfill}" '
                       f'stroke-width="{shape.pen:g}" stroke-linecap="round" '
                       f'stroke-linejoin="round"/>')
        elif shape.outline is None:
            out.append(f'  <{tag} {geometry} fill="{hexfill}"/>')
        else:
            # The rim lies inside the shape: a stroke twice as wide, clipped to the shape.
            out.append(f'  <clipPath id="c{i}"><{tag} {geometry}/></clipPath>')
            out.append(f'  <{tag} {geometry} fill="{hexfill}" '
                       f'stroke="#%02x%02x%02x" stroke-width="{2 * shape.width:g}" '
                       f'clip-path="url(#c{i})"/>' % shape.outline)
    out.append("</svg>")
    return "\n".join(out) + "\n"


# ---- the drawings ---------------------------------------------------------------------------

WHITE = (255, 255, 255)
INK = (36, 40, 52)

# 25 x 25 pixels: a yellow sheet standing in an open green folder, on white.
FOLDER_PALETTE = [WHITE, INK, (24, 92, 36), (60, 150, 60), (130, 200, 100),
                  (250, 214, 60), (196, 150, 20), (255, 244, 170)]
FOLDER = [
    Polygon([(1, 5), (8, 5), (9, 7), (21, 7), (21, 22), (1, 22)],
            FOLDER_PALETTE[3], FOLDER_PALETTE[2]),
    Polygon([(6, 1), (18, 1), (18, 18), (6, 18)], FOLDER_PALETTE[5], FOLDER_PALETTE[6]),
    Rect(7, 2, 1, 15, FOLDER_PALETTE[7]),
] + [Rect(9, y, 7, 1, FOLDER_PALETTE[6]) for y in (4, 6, 8, 10)] + [
    Polygon([(6, 11), (24, 11), (20, 22), (1, 22)], FOLDER_PALETTE[4], FOLDER_PALETTE[2]),
]

# The icon, in 32 design units: a photo of hills under the sun, with a clock before it.
ICON_PALETTE = [INK, WHITE, (200, 204, 212), (120, 176, 236), (252, 206, 44),
                (70, 156, 64), (36, 104, 44), (214, 48, 40), (90, 100, 120)]
ICON = [
    Rect(1, 4, 28, 22, ICON_PALETTE[1], ICON_PALETTE[0]),
    Rect(4, 7, 22, 16, ICON_PALETTE[3]),
    Circle(20, 11.5, 2.8, ICON_PALETTE[4]),
    Polygon([(4, 23), (4, 19), (10, 12), (15, 17.5), (19, 14.5), (26, 21), (26, 23)],
            ICON_PALETTE[5]),
    Polygon([(4, 23), (4, 21), (9, 18), (14, 21), (20, 19.5), (26, 22.5), (26, 23)],
            ICON_PALETTE[6]),
    Circle(23, 23, 7.5, ICON_PALETTE[1], ICON_PALETTE[0], 1.4),
    Stroke([(23, 18.2), (23, 23), (26.5, 25)], 1.6, ICON_PALETTE[8]),
    Circle(23, 23, 1.2, ICON_PALETTE[7]),
]

# Letters of the maker's name, as pen strokes: cap height 10, x-height 6, baseline at 10.
GLYPHS = {
    "B": (7.2, [[(0, 0), (0, 10)],
                [(0, 0), (3, 0)] + arc(3, 2.5, 2.5, -90, 90) + [(0, 5)],
                [(0, 5), (3.4, 5)] + arc(3.4, 7.5, 2.5, -90, 90) + [(0, 10)]]),
    "r": (4.8, [[(0, 4), (0, 10)], arc(3.4, 7.6, 3.4, 180, 270, 10) + [(4.2, 4.1)]]),
    "e": (7.4, [[(0, 7), (6, 7)] + arc(3, 7, 3, 0, -310)]),
    "n": (7.2, [[(0, 4), (0, 10)], arc(2.7, 6.9, 2.7, 180, 360, 12) + [(5.4, 10)]]),
    "l": (2.6, [[(0, 0), (0, 10)]]),
    "o": (7.4, [arc(3, 7, 3, 0, 360, 32)]),
    "w": (8.8, [[(0, 4), (1.8, 10), (3.7, 5.2), (5.6, 10), (7.4, 4)]]),
}


def text(word, left, baseline, size, pen, colour):
    shapes = []
    x = left
    for ch in word:
        advance, strokes = GLYPHS[ch]
        for stroke in strokes:
            shapes.append(Stroke([(x + px * size, baseline - (10 - py) * size)
                                  for px, py in stroke], pen, colour))
        x += advance * size
    return shapes


def text_width(word, size):
    return sum(GLYPHS[ch][0] for ch in word) * size - 1.8 * size


# 152 x 80 pixels: a lens aperture over the name.
NAVY = (22, 52, 124)
SKY = (86, 150, 222)
ORANGE = (240, 140, 30)


def logo():
    cx, cy, r = 76, 23, 18
    shapes = [Circle(cx, cy, r, SKY, NAVY, 2.5), Circle(cx, cy, 7, WHITE)]
    # Six blade edges, each from a corner of the opening out to the rim, as in a camera iris.
    for k in range(6):
        a = math.radians(60 * k)
        start = (cx + 7 * math.cos(a), cy + 7 * math.sin(a))
        end = (cx + 16.5 * math.cos(a + 1.1), cy + 16.5 * math.sin(a + 1.1))
        shapes.append(Stroke([start, end], 1.6, NAVY))
    shapes.append(Circle(cx, cy, 3, ORANGE))
    size, pen = 2.3, 3.4
    left = (152 - text_width("Brenlow", size)) / 2
    shapes += text("Brenlow", left, 72, size, pen, NAVY)
    shapes.append(Stroke([(left, 77), (left + text_width("Brenlow", size), 77)], 1.5, ORANGE))
    return shapes


def main():
    pictures = ROOT / "ui" / "pictures"
    icons = ROOT / "packaging" / "icons"
    pictures.mkdir(parents=True, exist_ok=True)
    (icons / "32x32").mkdir(parents=True, exist_ok=True)
    (icons / "48x48").mkdir(parents=True, exist_ok=True)
    (icons / "scalable").mkdir(parents=True, exist_ok=True)

    folder = palette_png(render(FOLDER, 25, 25, 1, 1, WHITE), FOLDER_PALETTE)
    (pictures / "folder.png").write_bytes(folder)

    rows = render(logo(), 152, 80, 1, 4, WHITE)
    (pictures / "logo.png").write_bytes(palette_png(rows, reduced_palette(rows)))

    icon32 = palette_png(render(ICON, 32, 32, 1, 1, None), ICON_PALETTE)
    (pictures / "icon.png").write_bytes(icon32)
    (icons / "32x32" / "example.brenlow.fotarel.png").write_bytes(icon32)
    (icons / "48x48" / "example.brenlow.fotarel.png").write_bytes(
        rgba_png(render(ICON, 48, 48, 1.5, 4, None)))
    (icons / "scalable" / "example.brenlow.fotarel.svg").write_text(svg(ICON, 32))


if __name__ == "__main__":
    main()
