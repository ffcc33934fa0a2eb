#!/usr/bin/env python3
"""Writes Faultpost's images into <out>: the program icon 128 in two sizes (128_32.png,
128_16.png: a letter with a red warning mark) and the contents list's header images 129
(129.png: two 16 x 16 images side by side on the magenta key colour - 0 empty, 1 a tick)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from twimage import Canvas, Mask  # noqa: E402

MAGENTA = (255, 0, 255, 255)


def icon(size):
    s = size / 32.0
    c = Canvas(size, size)
    # The envelope: a pale body with a darker flap folded down to its middle.
    body = Mask(size, size).polygon([(2 * s, 8 * s), (28 * s, 8 * s), (28 * s, 26 * s), (2 * s, 26 * s)])
    c.solid(body, fill=(246, 242, 228, 255), outline=(70, 64, 56, 255))
    flap = Mask(size, size).polyline([(int(2 * s), int(8 * s)), (int(15 * s), int(18 * s)), (int(28 * s), int(8 * s))])
    c.paint(flap, (70, 64, 56, 255))
    # The warning mark: a red disc with a white bar and dot, bottom right.
    r = 8 * s
    cx, cy = size - r - 0.5, size - r - 0.5
    disc = Mask(size, size).disc(cx, cy, r)
    c.solid(disc, fill=(200, 32, 24, 255), outline=(110, 12, 8, 255))
    bar_w = max(1, int(round(2 * s)))
    x0 = int(round(cx - bar_w / 2))
    dot = int(cy + 3 * s)
    c.paint(Mask(size, size).rect(x0, int(cy - 5 * s), x0 + bar_w - 1, dot - 2), (255, 255, 255, 255))
    c.paint(Mask(size, size).rect(x0, dot, x0 + bar_w - 1, dot + bar_w - 1), (255, 255, 255, 255))
    return c


def header_images():
    c = Canvas(32, 16, MAGENTA)
    tick = Mask(32, 16).polyline([(19, 8), (22, 11), (28, 4)])
    c.paint(tick.union(tick.translated(0, 1)), (0, 0, 0, 255))
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "faultpost"
    os.makedirs(out, exist_ok=True)
    for size in (32, 16):
        icon(size).save_png(os.path.join(out, "128_%d.png" % size))
    header_images().save_png(os.path.join(out, "129.png"))


if __name__ == "__main__":
    main()
