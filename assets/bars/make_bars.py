#!/usr/bin/env python3
"""Writes the main frame's tab and button-bar images as PNG files <out>/<id>.png:

  tabs, 96x24, magenta (255, 0, 255) transparent:
    2052 2050 2049  the category tabs above the tool bars: normal, selected, hot. A tab stands
                    on the bar below it; the others are 3 pixels lower than the selected one,
                    which the program draws 3 pixels further left and which is flared at its foot
                    so that it runs into the bar;
    2053 2055 2054  the view tabs under the view: normal, selected, hot, hanging from the view's
                    foot (the selected one reaches 3 pixels lower, so its text sits lower);
  2070            the button frame strip, 156x36: four 39x36 round plaques, normal, hover,
                  pressed and disabled, opaque (the program blends them with 2129);
  2129            its alpha: grey, the coverage in every byte (the program reads the blue byte).

Everything is drawn three times larger and averaged down where it may be soft (the plaques and
their alpha); the tabs keep hard edges, since magenta keying cannot blend. Deterministic."""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from twimage import Canvas  # noqa: E402

MAGENTA = (255, 0, 255, 255)
TAB_W, TAB_H = 96, 24
BUTTON_W, BUTTON_H = 39, 36
SS = 3


def clamp8(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(clamp8(a[i] + (b[i] - a[i]) * t) for i in range(3))


# ---- tabs -----------------------------------------------------------------------------------

def tab_shape(top, bottom, flare, hanging):
    """inside(x, y) for a tab between rows `top` and `bottom` (exclusive), free at the top (or at
    the bottom when `hanging`) and attached at the other end. Its sides slope in by 3 pixels
    towards the free end, whose corners are rounded; `flare` widens the attached end by that many
    pixels on both sides (the selected tab's foot)."""
    radius = 5.0
    slope = 3.0

    def inside(x, y):
        if y < top or y >= bottom:
            return False
        # s = 0 at the free end, 1 at the attached end.
        s = (bottom - y) / (bottom - top) if hanging else (y - top) / (bottom - top)
        left = 1.0 + slope * (1.0 - s) - flare * s ** 6
        right = TAB_W - 1.0 - slope * (1.0 - s) + flare * s ** 6
        if x < left or x >= right:
            return False
        # Rounded corners at the free end.
        dy = (bottom - y) if hanging else (y - top)
        if dy < radius:
            for cx in (left + radius, right - radius):
                if (x < cx <= left + radius) or (x > cx >= right - radius):
                    if math.hypot(x - cx, dy - radius) > radius:
                        return False
        return True
    return inside


def tab(kind, hanging):
    """A category tab (standing on the bar below) or a view tab (`hanging` from the view)."""
    fills = {
        "normal": ((226, 198, 150), (196, 160, 108)),
        "hot": ((246, 226, 184), (222, 190, 136)),
        "selected": ((250, 236, 204), (234, 212, 168)),
    }
    light, deep = fills[kind]
    selected = kind == "selected"
    if hanging:
        top, bottom = 0, TAB_H if selected else TAB_H - 3
    else:
        top, bottom = 0 if selected else 3, TAB_H
    inside = tab_shape(top, bottom, 3.0 if selected else 0.0, hanging)
    ink = (92, 58, 28)
    c = Canvas(TAB_W, TAB_H, MAGENTA)
    covered = [[inside(x + 0.5, y + 0.5) for x in range(TAB_W)] for y in range(TAB_H)]
    for y in range(TAB_H):
        for x in range(TAB_W):
            if not covered[y][x]:
                continue
            # Light at the free end, deeper towards the attached end.
            t = (y - top) / max(1, bottom - top - 1)
            col = mix(light, deep, 0.15 + 0.7 * ((1.0 - t) if hanging else t))
            # An outline on every side but the attached end, which opens into the bar.
            edge = False
            for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)):
                xx, yy = x + dx, y + dy
                attached = (yy >= TAB_H) if not hanging else (yy < 0)
                if attached:
                    continue
                if not (0 <= xx < TAB_W and 0 <= yy < TAB_H) or not covered[yy][xx]:
                    edge = True
            if edge:
                col = ink
            elif selected and not hanging and y == top + 1:
                col = mix(col, (255, 255, 255), 0.5)
            c.set(x, y, col + (255,))
    return c


# ---- button frames --------------------------------------------------------------------------

def plaque(look):
    """One 39x36 round plaque (colour, coverage 0..1 per pixel) for look 0 normal, 1 hover,
    2 pressed, 3 disabled."""
    cx, cy, r = BUTTON_W / 2.0, BUTTON_H / 2.0, 17.2
    rim = 2.2
    if look == 0:
        face_top, face_bottom, ring = (244, 230, 200), (206, 180, 136), (118, 78, 40)
    elif look == 1:
        face_top, face_bottom, ring = (255, 246, 220), (236, 210, 158), (214, 150, 40)
    elif look == 2:
        face_top, face_bottom, ring = (176, 146, 104), (222, 198, 156), (84, 52, 24)
    else:
        face_top, face_bottom, ring = (214, 210, 202), (186, 182, 174), (150, 144, 136)
    out = []
    for y in range(BUTTON_H):
        row = []
        for x in range(BUTTON_W):
            acc, n = [0.0, 0.0, 0.0], 0
            for sy in range(SS):
                for sx in range(SS):
                    px, py = x + (sx + 0.5) / SS, y + (sy + 0.5) / SS
                    d = math.hypot(px - cx, py - cy)
                    if d > r:
                        continue
                    if d > r - rim:
                        col = ring
                    else:
                        t = (py - (cy - r)) / (2 * r)
                        col = mix(face_top, face_bottom, t)
                        # A bevel: light above, shade below (the other way round when pressed).
                        inner = r - rim
                        if d > inner - 1.6:
                            up = (cy - py) / max(d, 1e-6)
                            k = 0.35 * up * (-1 if look == 2 else 1)
                            col = mix(col, (255, 255, 255) if k > 0 else (60, 36, 16), abs(k))
                    acc[0] += col[0]
                    acc[1] += col[1]
                    acc[2] += col[2]
                    n += 1
            if n:
                row.append(((acc[0] / n, acc[1] / n, acc[2] / n), n / (SS * SS)))
            else:
                row.append(((0, 0, 0), 0.0))
        out.append(row)
    return out


def frames():
    strip = Canvas(4 * BUTTON_W, BUTTON_H, (0, 0, 0, 255))
    alpha = Canvas(4 * BUTTON_W, BUTTON_H, (0, 0, 0, 255))
    for look in range(4):
        # The disabled plaque lets more of the wood through.
        strength = 0.75 if look == 3 else 1.0
        for y, row in enumerate(plaque(look)):
            for x, (col, cov) in enumerate(row):
                strip.set(look * BUTTON_W + x, y, tuple(clamp8(v) for v in col) + (255,))
                a = clamp8(255 * cov * strength)
                alpha.set(look * BUTTON_W + x, y, (a, a, a, 255))
    return strip, alpha


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "bars"
    os.makedirs(out, exist_ok=True)
    for ident, kind, hanging in ((2052, "normal", False), (2050, "selected", False), (2049, "hot", False),
                                 (2053, "normal", True), (2055, "selected", True), (2054, "hot", True)):
        tab(kind, hanging).save_png(os.path.join(out, "%d.png" % ident), alpha=False)
    strip, alpha = frames()
    strip.save_png(os.path.join(out, "2070.png"), alpha=False)
    alpha.save_png(os.path.join(out, "2129.png"), alpha=False)


if __name__ == "__main__":
    main()
