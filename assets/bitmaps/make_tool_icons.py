#!/usr/bin/env python3
"""Writes the main frame's tool and class icons as PNG files <out>/<id>.png:

  2128  the tool icons of the button bars: one 78-pixel cell per icon index, the 39x36
        pictogram at x = index x 78 and its disabled (grey) twin in the cell's other 39 pixels,
        45 cells, 3510x36, opaque;
  2140  the panel class icons: the same strip (the panels' titles draw the left column);
  2130  the alpha of both: grey, the coverage in every byte (the program reads the blue byte).

The indices are those of the frame's command table and button bars (0 undo, 1 redo, 16 house,
29 pond, 2 orbit...); indices nothing uses get a plain marker. The pictograms sit inside the
round plaque of the bar buttons (2070). They are drawn three times larger and averaged down, so
their edges and their alpha are smooth. Everything is deterministic."""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from twimage import Canvas  # noqa: E402

W, H = 39, 36
PITCH = 78
COUNT = 45
SS = 3  # supersampling
# The pictograms are drawn in 39x36 units and shrunk by this much about the cell's centre, so
# that they stay inside the button plaque's rim.
SHRINK = 0.72
CX, CY = W / 2.0, H / 2.0


class Icon:
    """A pictogram in 39x36 units, painted at SS times the size: colour and coverage layers."""

    def __init__(self):
        self.w, self.h = W * SS, H * SS
        self.rgb = [(0, 0, 0)] * (self.w * self.h)
        self.cov = bytearray(self.w * self.h)

    def _fill(self, inside, colour):
        for y in range(self.h):
            fy = CY + ((y + 0.5) / SS - CY) / SHRINK
            for x in range(self.w):
                if inside(CX + ((x + 0.5) / SS - CX) / SHRINK, fy):
                    self.rgb[y * self.w + x] = colour
                    self.cov[y * self.w + x] = 1

    def poly(self, points, colour):
        n = len(points)

        def inside(px, py):
            hit = False
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                if (ay <= py < by) or (by <= py < ay):
                    if px < ax + (py - ay) * (bx - ax) / (by - ay):
                        hit = not hit
            return hit
        self._fill(inside, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self._fill(lambda px, py: x0 <= px < x1 and y0 <= py < y1, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        self._fill(lambda px, py: ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0, colour)

    def ring(self, cx, cy, r, width, colour, a0=0.0, a1=360.0):
        def inside(px, py):
            d = math.hypot(px - cx, py - cy)
            if abs(d - r) > width / 2:
                return False
            ang = math.degrees(math.atan2(py - cy, px - cx)) % 360
            return a0 <= ang <= a1 or a0 <= ang + 360 <= a1
        self._fill(inside, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1e-9

        def inside(px, py):
            t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
            return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= width / 2
        self._fill(inside, colour)

    def polyline(self, points, width, colour):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], width, colour)

    def outlined(self, ink=(46, 30, 16)):
        """A dark edge one unit wide around everything drawn so far (beneath it)."""
        r = SS
        offsets = [(dx, dy) for dy in range(-r, r + 1) for dx in range(-r, r + 1) if dx * dx + dy * dy <= r * r]
        grown = bytearray(self.cov)
        for y in range(self.h):
            for x in range(self.w):
                if not self.cov[y * self.w + x]:
                    continue
                for dx, dy in offsets:
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < self.w and 0 <= yy < self.h:
                        i = yy * self.w + xx
                        if not self.cov[i] and not grown[i]:
                            grown[i] = 1
                            self.rgb[i] = ink
        self.cov = grown

    def resolve(self):
        """Colour (averaged over covered samples) and coverage 0..255 per pixel."""
        out = []
        for y in range(H):
            row = []
            for x in range(W):
                acc, n = [0, 0, 0], 0
                for sy in range(SS):
                    for sx in range(SS):
                        i = (y * SS + sy) * self.w + x * SS + sx
                        if self.cov[i]:
                            c = self.rgb[i]
                            acc[0] += c[0]
                            acc[1] += c[1]
                            acc[2] += c[2]
                            n += 1
                if n:
                    row.append((acc[0] // n, acc[1] // n, acc[2] // n, round(255 * n / (SS * SS))))
                else:
                    row.append((0, 0, 0, 0))
            out.append(row)
        return out


# Colours.
WOOD, DARKWOOD, ROOF, WALL = (176, 122, 66), (120, 78, 38), (150, 60, 40), (232, 214, 176)
GRASS, LEAF, DARKLEAF = (110, 170, 70), (70, 150, 60), (40, 110, 40)
WATER, LIGHTWATER, STONE, DARKSTONE = (60, 130, 210), (150, 200, 240), (160, 156, 148), (110, 106, 100)
GLOW, METAL, BRICK, SOIL = (255, 226, 120), (90, 96, 104), (178, 90, 60), (150, 110, 70)
WHITE, BLACK = (250, 250, 244), (30, 30, 30)


def house(ic):
    ic.rect(8, 17, 31, 32, WALL)
    ic.poly([(4, 18), (19.5, 5), (35, 18)], ROOF)
    ic.rect(17, 23, 22, 32, DARKWOOD)


def door(ic):
    ic.rect(12, 4, 27, 33, WOOD)
    ic.rect(14.5, 7, 24.5, 16, DARKWOOD)
    ic.rect(14.5, 19, 24.5, 30, DARKWOOD)
    ic.ellipse(23, 18, 1.4, 1.4, GLOW)


def window(ic):
    ic.rect(8, 7, 31, 30, WOOD)
    for x0, y0 in ((10.5, 9.5), (20.5, 9.5), (10.5, 19.5), (20.5, 19.5)):
        ic.rect(x0, y0, x0 + 8, y0 + 8, LIGHTWATER)


def stairs(ic):
    for i in range(4):
        ic.rect(6 + i * 7, 10 + i * 5.5, 34, 16 + i * 5.5, WOOD if i % 2 == 0 else DARKWOOD)


def fence(ic):
    ic.rect(4, 15, 35, 18, DARKWOOD)
    ic.rect(4, 25, 35, 28, DARKWOOD)
    for x in (6, 13, 20, 27):
        ic.poly([(x, 32), (x, 9), (x + 3, 6), (x + 6, 9), (x + 6, 32)], WOOD)


def bench(ic):
    ic.rect(5, 12, 34, 16, WOOD)
    ic.rect(5, 20, 34, 24, WOOD)
    ic.rect(8, 24, 11, 32, DARKWOOD)
    ic.rect(28, 24, 31, 32, DARKWOOD)


def rock(ic):
    ic.poly([(5, 29), (8, 16), (16, 9), (27, 10), (34, 19), (35, 29)], STONE)
    ic.poly([(16, 9), (27, 10), (30, 16), (19, 17)], (190, 186, 178))


def edging(ic):
    for i in range(6):
        a = math.radians(200 + i * 28)
        cx, cy = 19.5 + 15 * math.cos(a), 30 + 20 * math.sin(a)
        ic.ellipse(cx, cy, 3.4, 2.6, BRICK)


def path(ic):
    ic.poly([(4, 33), (12, 22), (10, 14), (20, 5), (27, 5), (17, 14), (20, 23), (13, 33)], SOIL)


def tree(ic):
    ic.rect(17, 22, 22, 33, DARKWOOD)
    ic.ellipse(19.5, 15, 12, 11, LEAF)
    ic.ellipse(15, 12, 5, 4, (100, 180, 80))


def retwall(ic):
    for row in range(4):
        y = 12 + row * 5
        off = 0 if row % 2 == 0 else 4
        for i in range(4):
            x = 4 + off + i * 8
            ic.rect(max(4, x), y, min(35, x + 7), y + 4, BRICK)


def deck(ic):
    ic.poly([(4, 22), (14, 12), (35, 12), (25, 22)], WOOD)
    for i in range(1, 5):
        ic.line(4 + i * 5.2, 22, 14 + i * 5.2, 12, 0.8, DARKWOOD)
    ic.rect(5, 22, 8, 31, DARKWOOD)
    ic.rect(22, 22, 25, 31, DARKWOOD)


def region(ic):
    ic.poly([(5, 26), (8, 10), (22, 6), (34, 13), (31, 30), (14, 32)], GRASS)


def pond(ic):
    ic.ellipse(19.5, 20, 15, 10, WATER)
    ic.ellipse(15, 17, 5, 2.2, LIGHTWATER)


def lamp(ic):
    ic.ellipse(19.5, 10, 7, 7, GLOW)
    ic.rect(18, 14, 21, 33, METAL)
    ic.rect(14, 31, 25, 34, METAL)


def heightmap(ic):
    ic.poly([(3, 32), (12, 15), (18, 21), (25, 8), (36, 32)], (130, 150, 90))
    ic.poly([(25, 8), (29, 15), (22, 14)], WHITE)


def heightgrid(ic):
    for i in range(5):
        ic.line(5, 12 + i * 5, 34, 12 + i * 5, 1.1, DARKLEAF)
        ic.line(5 + i * 7.25, 12, 5 + i * 7.25, 32, 1.1, DARKLEAF)
    ic.ellipse(19.5, 22, 6, 4.5, GRASS)


def lot(ic):
    for x0 in range(5, 33, 6):
        ic.rect(x0, 7, x0 + 3.5, 9.5, BRICK)
        ic.rect(x0, 28, x0 + 3.5, 30.5, BRICK)
    for y0 in range(7, 29, 6):
        ic.rect(5, y0, 7.5, y0 + 3.5, BRICK)
        ic.rect(32, y0, 34.5, y0 + 3.5, BRICK)


def slope(ic):
    ic.poly([(4, 31), (35, 31), (35, 9)], (150, 170, 100))


def dimension(ic):
    ic.line(7, 19, 32, 19, 1.4, BLACK)
    ic.poly([(5, 19), (11, 15), (11, 23)], BLACK)
    ic.poly([(34, 19), (28, 15), (28, 23)], BLACK)
    ic.rect(4, 11, 5.5, 27, BLACK)
    ic.rect(33.5, 11, 35, 27, BLACK)


def rockborder(ic):
    for i in range(8):
        a = math.radians(i * 45)
        ic.ellipse(19.5 + 12 * math.cos(a), 19 + 10 * math.sin(a), 4, 3.2, STONE)


def plant(ic):
    for a in (-60, -25, 25, 60):
        r = math.radians(a - 90)
        ic.line(19.5, 31, 19.5 + 13 * math.cos(r), 31 + 20 * math.sin(r), 4, LEAF)
    ic.ellipse(19.5, 11, 4.5, 4.5, (230, 90, 140))
    ic.ellipse(19.5, 11, 1.8, 1.8, GLOW)


def stream(ic):
    pts = [(4 + i * 1.0, 19 + 7 * math.sin(i / 31 * 2 * math.pi)) for i in range(32)]
    ic.polyline(pts, 8, WATER)
    ic.polyline([(p[0], p[1] - 1.5) for p in pts[4:12]], 1.5, LIGHTWATER)


def waterfall(ic):
    ic.poly([(3, 12), (24, 8), (26, 14), (3, 16)], DARKSTONE)
    ic.rect(18, 13, 26, 29, LIGHTWATER)
    ic.ellipse(22, 30, 14, 4, WATER)


def fountain(ic):
    ic.line(19.5, 24, 19.5, 6, 2.5, LIGHTWATER)
    ic.ring(13, 14, 7, 2, LIGHTWATER, 200, 330)
    ic.ring(26, 14, 7, 2, LIGHTWATER, 210, 340)
    ic.poly([(6, 24), (33, 24), (29, 32), (10, 32)], STONE)


def jet(ic):
    ic.ring(19.5, 30, 13, 3, WATER, 190, 350)
    ic.ellipse(33, 30, 4, 2, LIGHTWATER)


def text(ic):
    ic.poly([(8, 32), (17, 5), (22, 5), (31, 32), (26, 32), (24, 25), (15, 25), (13, 32)], BLACK)


def text_fix(ic):
    text(ic)
    # the counter of the A
    for y in range(ic.h):
        for x in range(ic.w):
            px, py = (x + 0.5) / SS, (y + 0.5) / SS
            if 12 <= py <= 20 and abs(px - 19.5) < (py - 11) / 3.0:
                ic.cov[y * ic.w + x] = 0


def wall_light(ic):
    ic.rect(8, 6, 13, 32, BRICK)
    ic.line(13, 17, 21, 17, 2, METAL)
    ic.poly([(19, 10), (29, 10), (27, 24), (21, 24)], GLOW)
    ic.rect(19, 8, 29, 10, METAL)


def picture(ic):
    ic.rect(6, 6, 33, 31, WOOD)
    ic.rect(9, 9, 30, 28, LIGHTWATER)
    ic.poly([(9, 28), (16, 18), (21, 23), (25, 17), (30, 28)], GRASS)


def camera(ic):
    ic.rect(6, 13, 28, 29, METAL)
    ic.poly([(28, 17), (35, 13), (35, 29), (28, 25)], METAL)
    ic.ellipse(12, 9, 4, 4, METAL)
    ic.ellipse(22, 9, 4, 4, METAL)
    ic.ellipse(17, 21, 3.5, 3.5, LIGHTWATER)


def arrows4(ic, colour=(60, 90, 160)):
    ic.line(19.5, 8, 19.5, 30, 2.6, colour)
    ic.line(8, 19, 31, 19, 2.6, colour)
    for tip, a, b in (((19.5, 3), (15, 9), (24, 9)), ((19.5, 35), (15, 29), (24, 29)),
                      ((3, 19), (9, 14.5), (9, 23.5)), ((36, 19), (30, 14.5), (30, 23.5))):
        ic.poly([tip, a, b], colour)


def rotate(ic, colour=(60, 90, 160)):
    ic.ring(19.5, 19, 11, 3, colour, 30, 320)
    ic.poly([(31, 8), (33, 20), (23, 15)], colour)


def orbit(ic, colour=(60, 90, 160)):
    ic.ellipse(19.5, 19, 5, 5, (200, 200, 210))
    ic.ring(19.5, 19, 13, 2.4, colour, 200, 520)
    ic.poly([(8, 10), (15, 5), (14, 13)], colour)


def zoom(ic):
    ic.ring(16, 16, 9, 3, METAL)
    ic.ellipse(16, 16, 7.5, 7.5, LIGHTWATER)
    ic.line(23, 23, 33, 33, 4, METAL)


def pan(ic):
    arrows4(ic, (80, 130, 80))


def scale(ic, colour=(60, 90, 160)):
    ic.line(9, 29, 30, 8, 2.6, colour)
    ic.poly([(33, 5), (24, 7), (31, 14)], colour)
    ic.poly([(6, 32), (15, 30), (8, 23)], colour)
    ic.rect(5, 5, 16, 16, (200, 200, 210))


def undo(ic, mirrored=False, colour=(60, 90, 160)):
    sx = (lambda x: W - x) if mirrored else (lambda x: x)
    a0, a1 = (140, 360) if mirrored else (180, 400)
    ic.ring(sx(21), 21, 10, 4, colour, a0, a1)
    ic.poly([(sx(4.5), 18), (sx(17.5), 18), (sx(11), 28)], colour)


def redo(ic):
    undo(ic, mirrored=True)


def zoom_selection(ic):
    for x0 in range(4, 34, 6):
        ic.rect(x0, 4, x0 + 3.5, 6, BLACK)
        ic.rect(x0, 31, x0 + 3.5, 33, BLACK)
    for y0 in range(4, 31, 6):
        ic.rect(4, y0, 6, y0 + 3.5, BLACK)
        ic.rect(33, y0, 35, y0 + 3.5, BLACK)
    ic.ring(17, 17, 6.5, 2.5, METAL)
    ic.ellipse(17, 17, 5.3, 5.3, LIGHTWATER)
    ic.line(22, 22, 29, 29, 3.2, METAL)


def marker(ic):
    ic.ellipse(19.5, 18, 6, 6, (170, 160, 140))


PICTOGRAMS = {
    0: undo, 1: redo, 11: zoom_selection,
    2: orbit, 3: arrows4, 4: rotate, 10: zoom, 12: pan, 13: scale,
    14: picture, 15: camera, 16: house, 17: door, 18: window, 19: stairs, 20: fence, 21: bench,
    22: rock, 23: edging, 24: path, 25: tree, 26: retwall, 27: deck, 28: region, 29: pond,
    30: lamp, 31: heightmap, 32: heightgrid, 33: lot, 35: slope, 36: dimension, 37: rockborder,
    38: plant, 39: stream, 40: waterfall, 41: fountain, 42: jet, 43: text_fix, 44: wall_light,
}


def disabled(r, g, b):
    """The grey, faded colour of a disabled icon's pixel."""
    grey = 0.30 * r + 0.59 * g + 0.11 * b
    v = round(grey * 0.45 + 150 * 0.55)
    return v, v, v


def strips():
    picture_strip = Canvas(COUNT * PITCH, H, (0, 0, 0, 255))
    alpha_strip = Canvas(COUNT * PITCH, H, (0, 0, 0, 255))
    for index in range(COUNT):
        ic = Icon()
        PICTOGRAMS.get(index, marker)(ic)
        ic.outlined()
        for y, row in enumerate(ic.resolve()):
            for x, (r, g, b, a) in enumerate(row):
                picture_strip.set(index * PITCH + x, y, (r, g, b, 255))
                picture_strip.set(index * PITCH + W + x, y, disabled(r, g, b) + (255,))
                alpha_strip.set(index * PITCH + x, y, (a, a, a, 255))
                alpha_strip.set(index * PITCH + W + x, y, (a, a, a, 255))
    return picture_strip, alpha_strip


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "bitmaps"
    os.makedirs(out, exist_ok=True)
    picture_strip, alpha_strip = strips()
    picture_strip.save_png(os.path.join(out, "2128.png"), alpha=False)
    picture_strip.save_png(os.path.join(out, "2140.png"), alpha=False)
    alpha_strip.save_png(os.path.join(out, "2130.png"), alpha=False)


if __name__ == "__main__":
    main()
