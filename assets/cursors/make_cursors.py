#!/usr/bin/env python3
"""Writes the tool cursors (32x32 RGBA PNG, <out>/<id>.png) of the cursor table.

Two families: the view and transform tools get a shape of their own centred on the hot spot
(15, 15); the placement tools get the arrow (hot spot at its tip, 1, 1) with a small emblem of
what they place at the lower right. The hot spots are recorded next to each cursor in
program/resources/tarnwick.twrc; HOTSPOTS below must say the same."""

import functools
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from twimage import Canvas, Mask  # noqa: E402

N = 32
CENTRE = (15, 15)
TIP = (1, 1)


def arrow_mask():
    return Mask(N, N).polygon([(1, 1), (1, 19), (5.5, 15), (8.5, 22), (11.5, 20.5), (8.5, 14), (14, 14)])


def arrow_head(m, x, y, dx, dy, size=4):
    """A filled triangular head at (x, y) pointing along (dx, dy)."""
    px, py = -dy, dx
    m.polygon([(x + dx * size, y + dy * size), (x + px * size, y + py * size), (x - px * size, y - py * size)])


def thick_line(m, x0, y0, x1, y1, half=1):
    for o in range(-half, half + 1):
        if abs(x1 - x0) >= abs(y1 - y0):
            m.line(x0, y0 + o, x1, y1 + o)
        else:
            m.line(x0 + o, y0, x1 + o, y1)


# ---- centred shapes --------------------------------------------------------------------------

def move():
    m = Mask(N, N)
    m.rect(14, 5, 16, 25).rect(5, 14, 25, 16)
    for dx, dy, x, y in ((0, -1, 15.5, 5), (0, 1, 15.5, 26), (-1, 0, 5, 15.5), (1, 0, 26, 15.5)):
        arrow_head(m, x, y, dx, dy, 5)
    c = Canvas(N, N)
    c.solid(m)
    return c


def rotate():
    m = Mask(N, N).ring(15.5, 15.5, 9, 3, 40, 330)
    arrow_head(m, 24.5, 9.5, 0.6, 0.8, 5)  # head at the end of the arc, turning clockwise
    c = Canvas(N, N)
    c.solid(m)
    c.stroke(Mask(N, N).rect(14, 14, 16, 16))
    return c


def scale():
    m = Mask(N, N)
    thick_line(m, 8, 8, 23, 23)
    arrow_head(m, 7, 7, -0.707, -0.707, 6)
    arrow_head(m, 24, 24, 0.707, 0.707, 6)
    c = Canvas(N, N)
    c.solid(m)
    return c


def pan():
    """An open hand."""
    m = Mask(N, N)
    for x, top in ((9, 7), (13, 4), (17, 4), (21, 7)):
        m.rect(x, top, x + 2, 16)
        m.disc(x + 1.5, top + 0.5, 1.6)
    m.polygon([(4, 14), (6, 12), (10, 17), (9, 20)])  # thumb
    m.polygon([(8, 15), (24, 15), (23, 24), (19, 28), (12, 28), (8, 22)])  # palm
    c = Canvas(N, N)
    c.solid(m)
    return c


def dolly():
    """A magnifying glass with + and - : moving the camera in and out."""
    m = Mask(N, N).ring(12.5, 12.5, 7.5, 2.5)
    thick_line(m, 18, 18, 27, 27)
    c = Canvas(N, N)
    c.solid(m)
    c.stroke(Mask(N, N).rect(9, 12, 16, 13).rect(12, 9, 13, 16), ink=(0, 0, 0), halo=(255, 255, 255))
    return c


def orbit():
    m = Mask(N, N).ring(15.5, 15.5, 11, 2, 200, 520)
    arrow_head(m, 5.5, 11.5, 0.2, -1, 4)
    c = Canvas(N, N)
    c.solid(m)
    c.solid(Mask(N, N).disc(15.5, 15.5, 3))
    return c


def crosshair():
    m = Mask(N, N).rect(15, 3, 15, 12).rect(15, 18, 15, 28).rect(3, 15, 12, 15).rect(18, 15, 28, 15)
    m.ring(15.5, 15.5, 6, 1)
    m.rect(15, 15, 15, 15)
    c = Canvas(N, N)
    c.stroke(m)
    return c


def pencil():
    """Hot spot at the pencil's point, bottom left."""
    m = Mask(N, N).polygon([(2, 29), (4, 22), (22, 4), (27, 9), (9, 27)])
    c = Canvas(N, N)
    c.solid(m, fill=(250, 220, 120))
    c.stroke(Mask(N, N).line(5, 22, 9, 26).line(19, 7, 24, 12))
    c.paint(Mask(N, N).polygon([(2, 29), (3, 25), (6, 28)]), (0, 0, 0, 255))
    return c


# ---- arrow with emblem -----------------------------------------------------------------------

def emblem_plus(m):
    m.rect(24, 18, 25, 27).rect(20, 22, 29, 23)


def emblem_point(m):
    m.polyline([(19, 19), (26, 19), (26, 26), (19, 26)], closed=True)
    m.rect(21, 21, 24, 24)


def emblem_insert(m):
    emblem_plus(m)
    m.polyline([(17, 29), (30, 29)])


def emblem_house(m):
    m.polyline([(17, 23), (23, 17), (29, 23)])
    m.polyline([(19, 22), (19, 29), (27, 29), (27, 22)])
    m.rect(22, 25, 23, 29)


def emblem_fence(m):
    for x in (18, 22, 26, 30):
        m.line(x, 19, x, 29)
    m.line(17, 22, 30, 22).line(17, 26, 30, 26)


def emblem_deck(m):
    m.polyline([(17, 20), (30, 20), (30, 29), (17, 29)], closed=True)
    for y in (23, 26):
        m.line(17, y, 30, y)


def emblem_wall(m):
    m.polyline([(17, 19), (30, 19), (30, 29), (17, 29)], closed=True)
    m.line(17, 24, 30, 24)
    for x in (21, 26):
        m.line(x, 19, x, 24)
    for x in (19, 24, 28):
        m.line(x, 24, x, 29)


def emblem_slope(m):
    m.polyline([(17, 29), (30, 18), (30, 29)], closed=True)


def emblem_grid(m):
    for i in range(4):
        m.line(17, 19 + i * 3, 29, 19 + i * 3)
        m.line(17 + i * 4, 19, 17 + i * 4, 28)


def emblem_heightmap(m):
    m.ring(23.5, 24.5, 6, 1, 180, 360).ring(23.5, 24.5, 3, 1, 180, 360)
    m.line(17, 25, 30, 25)


def emblem_boundary(m):
    for x in range(17, 31, 3):
        m.line(x, 18, min(x + 1, 30), 18).line(x, 29, min(x + 1, 30), 29)
    for y in range(18, 30, 3):
        m.line(17, y, 17, min(y + 1, 29)).line(30, y, 30, min(y + 1, 29))


def emblem_region(m):
    m.polyline([(18, 21), (23, 18), (29, 20), (30, 26), (24, 29), (18, 27)], closed=True)


def emblem_edging(m):
    m.ring(30, 30, 11, 1, 180, 270)
    m.ring(30, 30, 8, 1, 180, 270)


def emblem_rocks(m):
    m.ring(20.5, 25.5, 3, 1).ring(27.5, 25.5, 3, 1).ring(24, 20.5, 2.5, 1)


def emblem_pond(m):
    m.ring(23.5, 24, 6, 1)
    m.line(20, 24, 22, 23).line(23, 23, 25, 24).line(26, 24, 27, 23)


def emblem_stream(m):
    for y in (20, 25):
        pts = [(17 + i, int(round(y + 2 * math.sin(i * 0.8)))) for i in range(14)]
        m.polyline(pts)


def emblem_camera(m):
    m.polyline([(17, 20), (26, 20), (26, 28), (17, 28)], closed=True)
    m.polyline([(26, 22), (30, 19), (30, 29), (26, 26)])
    m.rect(19, 22, 20, 23)


def emblem_dimension(m):
    m.line(17, 18, 17, 29).line(30, 18, 30, 29).line(18, 24, 29, 24)
    m.line(18, 24, 20, 22).line(18, 24, 20, 26).line(29, 24, 27, 22).line(29, 24, 27, 26)


def with_emblem(draw=None):
    c = Canvas(N, N)
    c.solid(arrow_mask())
    if draw:
        m = Mask(N, N)
        draw(m)
        c.stroke(m)
    return c


# Cursors with a shape of their own: id -> (drawing, hot spot).
SHAPES = {
    201: (move, CENTRE),
    2025: (rotate, CENTRE),
    2026: (scale, CENTRE),
    203: (pan, CENTRE),
    2024: (dolly, (12, 12)),
    2022: (orbit, CENTRE),
    2053: (crosshair, CENTRE),
    2046: (pencil, (2, 29)),
}

# Arrow cursors: id -> emblem (None: the plain arrow of the unused entries).
EMBLEMS = {
    2006: emblem_point, 2007: emblem_insert, 2031: None, 2032: None, 2033: None,
    2034: emblem_house, 2035: None, 2036: None, 2037: emblem_fence, 2038: emblem_deck,
    2039: None, 2040: emblem_wall, 2041: emblem_slope, 2042: emblem_grid,
    2043: emblem_heightmap, 2044: emblem_boundary, 2045: emblem_region, 2047: emblem_edging,
    2048: emblem_rocks, 2049: emblem_pond, 2050: emblem_stream, 2051: emblem_camera,
    2052: emblem_dimension,
}

CURSORS = dict(SHAPES)
CURSORS.update({cid: (functools.partial(with_emblem, emblem), TIP) for cid, emblem in EMBLEMS.items()})
HOTSPOTS = {cid: hot for cid, (_, hot) in CURSORS.items()}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "cursors"
    os.makedirs(out, exist_ok=True)
    for cid, (draw, _) in CURSORS.items():
        draw().save_png(os.path.join(out, "%d.png" % cid))


if __name__ == "__main__":
    main()
