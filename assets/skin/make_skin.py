#!/usr/bin/env python3
"""Writes the interface skin and the prompt icons as PNG files <out>/<id>.png:

  2071            the wood tile behind every skinned window, 480x480, seamless in both directions;
  shade masks     grey images whose green byte shades what lies under them: 128 leaves a pixel
                  as it is, darker values darken, lighter values lighten. Large frame (corners
                  16x16, edges 8 deep): 2072 2079 2074 2075 corners TL TR BL BR, 2078 2073 top and
                  bottom edges (1x8), 2076 2077 left and right edges (8x1); small frame (corners
                  5x5, edges 3 deep): 2089 2096 2091 2092, 2095 2090, 2093 2094; 2027 swatch well
                  86x30; thumbnail frames 2012 122x137, 2080 86x86, 2014 138x138; 2085 sunken
                  square and 2112 sunken circle 16x16; slider track 2135 2136 2134 (16x16, 1x16,
                  16x16);
  keyed images    magenta (255, 0, 255) is transparent: 2118 slider ball 16x16; arrows 11x16
                  2162/2161 decrease and 2160/2163 increase (normal/pressed); button faces, caps
                  10x24 and middle 1x24: pressed 2100-2102, normal 2103-2105, hot 2106-2108,
                  disabled 2109-2111, on 2120 2121 2119 (left, middle, right); check marks 16x16
                  2087 tick, 2088 empty, 2097 indeterminate, 2086 disabled; radio marks 2114 ball,
                  2115 empty, 2116 dot, 2113 disabled; 2167 the settings dialog's background
                  (its picture panel and title; the rest transparent);
  2138            the progress bar fill, 1x13;
  2045 2046       the header of a collapsible panel group, collapsed and expanded, 227x20 (keyed);
  icons           32513 error, 32514 question, 32515 warning, 32516 information (32x32, alpha).

Everything is seeded, so every build writes the same files."""

import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import landscape  # noqa: E402
from twimage import Canvas, Mask, sample, text_width  # noqa: E402

MAGENTA = (255, 0, 255, 255)
NEUTRAL = 128


def clamp8(v):
    return max(0, min(255, int(round(v))))


# ---- the wood tile ----------------------------------------------------------------------------

class PeriodicNoise:
    """Value noise on a lattice that wraps every `cells` cells, smoothly interpolated."""

    def __init__(self, cells_x, cells_y, rng):
        self.cx, self.cy = cells_x, cells_y
        self.v = [[rng.random() for _ in range(cells_x)] for _ in range(cells_y)]

    def at(self, u, v):
        """u, v in [0, 1): one period across."""
        x, y = u * self.cx, v * self.cy
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        x0 %= self.cx
        y0 %= self.cy
        x1, y1 = (x0 + 1) % self.cx, (y0 + 1) % self.cy
        a = self.v[y0][x0] + (self.v[y0][x1] - self.v[y0][x0]) * fx
        b = self.v[y1][x0] + (self.v[y1][x1] - self.v[y1][x0]) * fx
        return a + (b - a) * fy


def wood(size=480):
    rng = random.Random(2071)
    # Grain runs across (x); the warp and the pores are stretched along it.
    warp = [PeriodicNoise(4, 6, rng), PeriodicNoise(8, 12, rng)]
    fibre = PeriodicNoise(6, 120, rng)
    knot_field = PeriodicNoise(3, 3, rng)
    rings = 10  # grain lines per tile: a whole number keeps the tile seamless
    light = (196, 150, 98)
    dark = (128, 86, 48)
    c = Canvas(size, size)
    for y in range(size):
        v = y / size
        for x in range(size):
            u = x / size
            w = 0.55 * warp[0].at(u, v) + 0.25 * warp[1].at(u, v)
            w += 0.08 * knot_field.at(u, v)
            t = (v + 0.09 * w) * rings
            ring = 0.5 + 0.5 * math.sin(2 * math.pi * t)
            ring = ring ** 2.2
            f = fibre.at(u, v)
            k = 0.62 * ring + 0.28 * f + 0.10 * warp[1].at(u * 2 % 1.0, v)
            col = tuple(dark[i] + (light[i] - dark[i]) * (1.0 - k) for i in range(3))
            c.set(x, y, tuple(clamp8(ch) for ch in col))
    return c


# ---- shade masks -----------------------------------------------------------------------------

def grey(w, h, value=NEUTRAL):
    return Canvas(w, h, (value, value, value, 255))


def put(c, x, y, v):
    v = clamp8(v)
    c.set(x, y, (v, v, v, 255))


def frame_set(corner, depth, top, bottom, left, right):
    """The eight masks of a frame from the profiles of its four sides; each profile answers the
    mask value at a depth d (0 = the outermost line). Corners join their two sides on the
    diagonal."""
    masks = {}
    t = grey(1, depth)
    b = grey(1, depth)
    for i in range(depth):
        put(t, 0, i, top(i))
        put(b, 0, i, bottom(depth - 1 - i))
    l_ = grey(depth, 1)
    r = grey(depth, 1)
    for i in range(depth):
        put(l_, i, 0, left(i))
        put(r, i, 0, right(depth - 1 - i))

    def corner_mask(vertical, horizontal, flip_x, flip_y):
        c = grey(corner, corner)
        for y in range(corner):
            for x in range(corner):
                dy = corner - 1 - y if flip_y else y
                dx = corner - 1 - x if flip_x else x
                if dy <= dx:
                    v = vertical(dy) if dy < depth else NEUTRAL
                else:
                    v = horizontal(dx) if dx < depth else NEUTRAL
                put(c, x, y, v)
        return c

    masks["tl"] = corner_mask(top, left, False, False)
    masks["tr"] = corner_mask(top, right, True, False)
    masks["bl"] = corner_mask(bottom, left, False, True)
    masks["br"] = corner_mask(bottom, right, True, True)
    masks["top"], masks["bottom"], masks["left"], masks["right"] = t, b, l_, r
    return masks


def large_frame():
    # A carved picture frame: a dark outer line, a lit bevel on the top and left and a shaded
    # one on the bottom and right, then a fine groove before the inside.
    def lit(d):
        return [50, 215, 200, 186, 172, 158, 70, 175][d]

    def shaded(d):
        return [40, 62, 72, 82, 92, 104, 185, 80][d]
    return frame_set(16, 8, lit, shaded, lit, shaded)


def small_frame():
    # An etched groove: a shadow line with a light line inside it on every side.
    def groove(d):
        return [88, 196, NEUTRAL][d]
    return frame_set(5, 3, groove, groove, groove, groove)


def sunken_box(w, h, depth=2, inner=116):
    """A recessed well: shadow on the top and left edges, light on the bottom and right."""
    c = grey(w, h)
    for y in range(h):
        for x in range(w):
            d_top, d_left, d_bottom, d_right = y, x, h - 1 - y, w - 1 - x
            d = min(d_top, d_left, d_bottom, d_right)
            if d >= depth:
                put(c, x, y, inner)
            elif min(d_top, d_left) <= min(d_bottom, d_right):
                put(c, x, y, [70, 95][d] if depth == 2 else 80)
            else:
                put(c, x, y, [205, 175][d] if depth == 2 else 190)
    return c


def thumbnail_frame(w, h):
    # A bevelled mount: lit outer bevel, shaded inner bevel around the picture well.
    c = grey(w, h)
    for y in range(h):
        for x in range(w):
            d = min(x, y, w - 1 - x, h - 1 - y)
            upper = min(x, y) <= min(w - 1 - x, h - 1 - y)
            if d == 0:
                v = 60
            elif d < 5:
                v = 200 - 8 * d if upper else 70 + 6 * d
            elif d < 7:
                v = 75 if upper else 190
            else:
                v = NEUTRAL
            put(c, x, y, v)
    return c


def sunken_circle(size=16):
    c = grey(size, size)
    cx = cy = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x - cx, y - cy
            r = math.hypot(dx, dy)
            if r > 7.6:
                continue
            if r > 5.6:
                # The rim: darker towards the upper left, lighter towards the lower right.
                k = (dx + dy) / (r or 1)
                put(c, x, y, 128 + 70 * k)
            else:
                put(c, x, y, 112)
    return c


def track_profile(y):
    """The slider groove across its 16 rows."""
    return {5: 96, 6: 64, 7: 70, 8: 74, 9: 86, 10: 186, 11: 158}.get(y, NEUTRAL)


def track_masks():
    middle = grey(1, 16)
    for y in range(16):
        put(middle, 0, y, track_profile(y))
    left = grey(16, 16)
    right = grey(16, 16)
    for y in range(16):
        for x in range(16):
            # The groove ends in a rounded cap three pixels from the outer edge.
            reach = x - 3
            if reach < 0:
                v = NEUTRAL
            else:
                depth = abs(y - 8) - 3
                v = track_profile(y) if reach >= max(0, depth) else NEUTRAL
                if reach == 0 and 5 <= y <= 10:
                    v = 96  # the cap's shadowed end
            put(left, x, y, v)
            put(right, 15 - x, y, v if not (reach == 0 and 5 <= y <= 10) else 186)
    return left, middle, right


# ---- keyed images --------------------------------------------------------------------------

def shaded_ball(size, radius, base, cx=None, cy=None):
    c = Canvas(size, size, MAGENTA)
    cx = (size - 1) / 2 if cx is None else cx
    cy = (size - 1) / 2 if cy is None else cy
    for y in range(size):
        for x in range(size):
            dx, dy = x - cx, y - cy
            r = math.hypot(dx, dy)
            if r > radius:
                continue
            z = math.sqrt(max(0.0, radius * radius - r * r)) / radius
            # Light from the upper left.
            lum = 0.35 + 0.65 * max(0.0, (-dx * 0.5 - dy * 0.6) / radius * 0.7 + z * 0.6)
            spec = max(0.0, 1.0 - math.hypot(dx + radius * 0.35, dy + radius * 0.4) / (radius * 0.45))
            col = tuple(clamp8(base[i] * lum + 255 * spec * 0.7) for i in range(3))
            if r > radius - 0.9:
                col = tuple(clamp8(ch * 0.55) for ch in col)
            c.set(x, y, col + (255,))
    return c


def arrow(pointing_left, pressed):
    c = Canvas(11, 16, MAGENTA)
    body = (70, 46, 24) if not pressed else (200, 150, 70)
    edge = (236, 214, 170) if not pressed else (90, 60, 30)
    shift = 1 if pressed else 0
    m = Mask(11, 16)
    # The triangle's middle at row 5, so that drawn three rows down it meets the thumb's centre.
    pts = [(8.5, 0.5), (8.5, 10.5), (1.5, 5.5)] if pointing_left else [(2.5, 0.5), (2.5, 10.5), (9.5, 5.5)]
    m.polygon([(x + shift, y + shift) for x, y in pts])
    c.paint(m.dilated(), edge + (255,))
    c.paint(m, body + (255,))
    return c


def rounded_face(c, w, h, top, bottom, border, radius, bevel):
    """A w x h face with rounded corners at the canvas's left: a vertical gradient from `top` to
    `bottom`, a one-pixel `border`, and `bevel(x, y, colour)` for the inner pixels (highlights
    and shadows along the edges)."""
    for y in range(h):
        t = y / (h - 1)
        col = tuple(clamp8(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
        for x in range(w):
            # Rounded corners: distance from the corner circles.
            cx = min(max(x + 0.5, radius), w - radius)
            cy = min(max(y + 0.5, radius), h - radius)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d > radius:
                continue
            if d > radius - 1.0 or x == 0 or y == 0 or x == w - 1 or y == h - 1:
                c.set(x, y, border + (255,))
            else:
                c.set(x, y, bevel(x, y, col) + (255,))


def button_face(kind):
    """Left cap, middle column and right cap of a 24-pixel button face."""
    style = {
        "normal": ((236, 214, 172), (198, 164, 114), (96, 62, 30)),
        "hot": ((250, 234, 198), (220, 188, 136), (120, 78, 34)),
        "pressed": ((168, 134, 92), (204, 172, 126), (70, 44, 20)),
        "disabled": ((206, 198, 184), (182, 172, 156), (140, 130, 116)),
        "on": ((150, 122, 84), (186, 156, 112), (66, 42, 18)),
    }[kind]
    top, bottom, border = style
    h = 24
    full = Canvas(21, h, MAGENTA)  # cap 10 + middle 1 + cap 10
    if kind in ("normal", "hot"):
        def bevel(x, y, col):
            return tuple(clamp8(ch + 18) for ch in col) if (y == 1 or x == 1) else col
    elif kind in ("pressed", "on"):
        def bevel(x, y, col):
            return tuple(clamp8(ch * 0.8) for ch in col) if (y == 1 or x == 1) else col
    else:
        def bevel(x, y, col):
            return col
    rounded_face(full, full.w, h, top, bottom, border, 4.0, bevel)
    left, middle, right = Canvas(10, h), Canvas(1, h), Canvas(10, h)
    for y in range(h):
        for x in range(10):
            left.set(x, y, full.get(x, y))
            right.set(x, y, full.get(11 + x, y))
        middle.set(0, y, full.get(10, y))
    return left, middle, right


def check_mark(kind):
    c = Canvas(16, 16, MAGENTA)
    ink = (40, 26, 12, 255)
    if kind == "tick":
        m = Mask(16, 16)
        m.polyline([(4, 8), (7, 11), (12, 4)])
        m = m.union(m.translated(0, 1))
        c.paint(m, ink)
    elif kind == "indeterminate":
        c.paint(Mask(16, 16).rect(5, 5, 10, 10), (80, 60, 40, 255))
    elif kind == "disabled":
        c.paint(Mask(16, 16).rect(2, 2, 13, 13), (168, 156, 138, 255))
    return c


def radio_mark(kind):
    if kind == "ball":
        return shaded_ball(16, 3.6, (60, 44, 26), 7.5, 7.5)
    if kind == "dot":
        return shaded_ball(16, 1.8, (60, 44, 26), 7.5, 7.5)
    c = Canvas(16, 16, MAGENTA)
    if kind == "disabled":
        c.paint(Mask(16, 16).disc(8, 8, 5.5), (168, 156, 138, 255))
    return c


def progress_fill():
    c = Canvas(1, 13)
    for y in range(13):
        t = y / 12.0
        lum = 1.0 - abs(t - 0.35) * 0.9
        c.set(0, y, (clamp8(70 + 60 * lum), clamp8(120 + 80 * lum), clamp8(40 + 30 * lum), 255))
    return c


def settings_background(w, h, panel):
    """The settings dialog's background: a framed portrait of the garden in the left panel with
    the program's name above it; everything else transparent so the wood shows."""
    c = Canvas(w, h, MAGENTA)
    px0, py0, px1, py1 = panel
    title_h = 34
    # The name, carved into the wood: dark letters with a light edge below.
    for i, word in enumerate(("TARNWICK", "SCREEN SAVER")):
        scale = 2 if i == 0 else 1
        tw = text_width(word, scale)
        x = px0 + (px1 - px0 - tw) // 2
        y = py0 + 4 + i * 18
        c.text(x, y + 1, word, (232, 200, 150, 255), scale=scale)
        c.text(x, y, word, (60, 34, 14, 255), scale=scale)
    pic_w, pic_h = px1 - px0, py1 - py0 - title_h
    # The garden framed tall: the same scene, its middle part.
    def portrait(u, v):
        return landscape.shade(0.3 + 0.6 * u, v)
    pic = sample(pic_w - 8, pic_h - 8, portrait, samples=2)
    c.blit(pic, px0 + 4, py0 + title_h + 4)
    border = Mask(w, h)
    for i in range(4):
        border.polyline([(px0 + i, py0 + title_h + i), (px1 - 1 - i, py0 + title_h + i),
                         (px1 - 1 - i, py1 - 1 - i), (px0 + i, py1 - 1 - i)], closed=True)
    c.paint(border, (92, 60, 30, 255))
    hi = Mask(w, h).polyline([(px0 + 1, py1 - 2), (px0 + 1, py0 + title_h + 1), (px1 - 2, py0 + title_h + 1)])
    c.paint(hi, (190, 150, 100, 255))
    return c


def group_header(expanded, w=227, h=20, bar=206):
    """The header of a collapsible panel group: a raised wooden bar with an arrow at its left
    (pointing right while collapsed, down while expanded); the caption is drawn on it by the
    program, right of the arrow. Right of the bar the image is transparent, so the group's frame
    line runs on beside it."""
    c = Canvas(w, h, MAGENTA)
    rounded_face(c, bar, h, (238, 218, 178), (196, 160, 108), (92, 58, 28), 5.0,
                 lambda x, y, col: tuple(clamp8(ch + 14) for ch in col) if y == 1 else col)
    ink = (60, 34, 14, 255)
    cy = h / 2.0
    if expanded:
        arrow = Mask(w, h).polygon([(5.5, cy - 3), (14.5, cy - 3), (10, cy + 3.5)])
    else:
        arrow = Mask(w, h).polygon([(7, cy - 4.5), (13.5, cy), (7, cy + 4.5)])
    c.paint(arrow, ink)
    return c


# ---- stock icons ---------------------------------------------------------------------------

def stock_icon(kind):
    size = 32
    c = Canvas(size, size, (0, 0, 0, 0))
    if kind == "warning":
        m = Mask(size, size).polygon([(16, 1.5), (31, 29.5), (1, 29.5)])
        c.paint(m.dilated(), (90, 60, 0, 255))
        c.paint(m, (250, 200, 40, 255))
        glyph = Mask(size, size).rect(15, 10, 16, 21).rect(15, 24, 16, 25)
        c.paint(glyph, (0, 0, 0, 255))
        return c
    fill = {"error": (204, 30, 30), "question": (40, 90, 200), "information": (40, 90, 200)}[kind]
    disc = Mask(size, size).disc(16, 16, 14.5)
    c.paint(disc.dilated(), (40, 40, 40, 255))
    c.paint(disc, fill + (255,))
    white = (255, 255, 255, 255)
    if kind == "error":
        x = Mask(size, size)
        x.line(10, 10, 21, 21).line(21, 10, 10, 21)
        x = x.union(x.translated(1, 0))
        c.paint(x, white)
    elif kind == "information":
        c.paint(Mask(size, size).rect(15, 13, 17, 24).rect(15, 8, 17, 10), white)
    else:
        q = Mask(size, size)
        q.ring(16, 12, 5, 2.2, 180, 420)
        q.rect(15, 16, 17, 20).rect(15, 23, 17, 25)
        c.paint(q, white)
    return c


# ---- output ----------------------------------------------------------------------------------

def images():
    out = {2071: (wood(), False)}
    lf = large_frame()
    for key, ident in (("tl", 2072), ("tr", 2079), ("bl", 2074), ("br", 2075), ("top", 2078), ("bottom", 2073),
                       ("left", 2076), ("right", 2077)):
        out[ident] = (lf[key], False)
    sf = small_frame()
    for key, ident in (("tl", 2089), ("tr", 2096), ("bl", 2091), ("br", 2092), ("top", 2095), ("bottom", 2090),
                       ("left", 2093), ("right", 2094)):
        out[ident] = (sf[key], False)
    out[2027] = (sunken_box(86, 30, depth=2, inner=NEUTRAL), False)
    out[2012] = (thumbnail_frame(122, 137), False)
    out[2080] = (thumbnail_frame(86, 86), False)
    out[2014] = (thumbnail_frame(138, 138), False)
    out[2085] = (sunken_box(16, 16), False)
    out[2112] = (sunken_circle(), False)
    left, middle, right = track_masks()
    out[2135], out[2136], out[2134] = (left, False), (middle, False), (right, False)
    out[2118] = (shaded_ball(16, 7.2, (176, 120, 52)), False)
    out[2162], out[2161] = (arrow(True, False), False), (arrow(True, True), False)
    out[2160], out[2163] = (arrow(False, False), False), (arrow(False, True), False)
    for kind, ids in (("pressed", (2100, 2101, 2102)), ("normal", (2103, 2104, 2105)), ("hot", (2106, 2107, 2108)),
                      ("disabled", (2109, 2110, 2111)), ("on", (2120, 2121, 2119))):
        for part, ident in zip(button_face(kind), ids):
            out[ident] = (part, False)
    for kind, ident in (("tick", 2087), ("empty", 2088), ("indeterminate", 2097), ("disabled", 2086)):
        out[ident] = (check_mark(kind), False)
    for kind, ident in (("ball", 2114), ("empty", 2115), ("dot", 2116), ("disabled", 2113)):
        out[ident] = (radio_mark(kind), False)
    out[2138] = (progress_fill(), False)
    out[2045] = (group_header(False), False)
    out[2046] = (group_header(True), False)
    # The settings dialog is 292 x 206 dialog units: 511 x 361 pixels in the dialog font; the
    # picture panel spans dialog units (7, 4) to (87, 202).
    out[2167] = (settings_background(511, 361, (12, 7, 152, 354)), False)
    for kind, ident in (("error", 32513), ("question", 32514), ("warning", 32515), ("information", 32516)):
        out[ident] = (stock_icon(kind), True)
    return out


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "skin"
    os.makedirs(out, exist_ok=True)
    for ident, (canvas, alpha) in images().items():
        canvas.save_png(os.path.join(out, "%d.png" % ident), alpha=alpha)


if __name__ == "__main__":
    main()
